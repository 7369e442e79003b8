"""The tests' mail server: aiosmtpd on 127.0.0.1 at a free port.

    python3 smtp_sink.py <folder> [--login | --drop] [refused address ...]

Prints "PORT <n>" once it listens ("NO-AIOSMTPD" and ends when aiosmtpd is missing). Each message
is kept before the server answers its DATA, in <folder>/<n>/: "from", "to" (one per line),
"headers" (name: decoded value, one per line, UTF-8), "body" (the text part's bytes) and for each
attachment "name-<i>" (its decoded name, UTF-8) and "data-<i>" (its decoded bytes).
A sender or recipient named on the command line is refused with 550. With --login every mail
needs a login that never succeeds (MAIL is answered 530); with --drop the server takes a
message whole and then drops the connection without answering it.
"""
import asyncio
import email
import email.header
import email.policy
import logging
import os
import sys
import warnings

try:
    from aiosmtpd.smtp import SMTP, AuthResult
except ImportError:
    print("NO-AIOSMTPD", flush=True)
    sys.exit(3)


def decoded(value):
    parts = []
    for text, charset in email.header.decode_header(value):
        if isinstance(text, bytes):
            text = text.decode(charset or "ascii", errors="replace")
        parts.append(text)
    return "".join(parts)


class Sink:
    def __init__(self, folder, refused, drop):
        self.folder = folder
        self.refused = set(refused)
        self.drop = drop
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address in self.refused:
            return "550 5.1.0 Sender refused"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.drop:
            server.transport.abort()
            return "451 dropped"
        self.count += 1
        work = os.path.join(self.folder, "work-%d" % self.count)
        os.makedirs(work)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.compat32)

        def write(name, data):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)

        write("from", envelope.mail_from.encode())
        write("to", "\n".join(envelope.rcpt_tos).encode())
        write("headers", "\n".join("%s: %s" % (k, " ".join(decoded(v).split())) for k, v in message.items()).encode())
        index = 0
        for part in message.walk():
            if part.is_multipart():
                continue
            filename = part.get_param("filename", header="content-disposition")
            if filename is None and part.get_content_type() == "text/plain":
                write("body", part.get_payload(decode=True))
                continue
            write("name-%d" % index, decoded(filename or "").encode())
            write("data-%d" % index, part.get_payload(decode=True))
            index += 1
        os.rename(work, os.path.join(self.folder, str(self.count)))
        return "250 Message accepted"


async def main():
    folder = sys.argv[1]
    options = [a for a in sys.argv[2:] if a.startswith("--")]
    handler = Sink(folder, [a for a in sys.argv[2:] if not a.startswith("--")], "--drop" in options)
    login = {}
    if "--login" in options:
        # A login over plain text is what this test server is for.
        warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
        logging.getLogger("mail.log").setLevel(logging.ERROR)
        login = dict(auth_required=True, auth_require_tls=False, authenticator=lambda *args: AuthResult(success=False))
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(handler, data_size_limit=None, **login), "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # Ends when the test closes its end of the standard input.
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    await reader.read()
    server.close()


asyncio.run(main())
