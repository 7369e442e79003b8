// The generic plugin through which Qt loads the scripted person into a program.

#include <QtGui/QGenericPlugin>

#include "testing/person/ScriptedPerson.h"

namespace qv::test {

class PersonPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "person.json")

public:
    QObject* create(const QString& key, const QString& parameters) override {
        if (key.compare(QLatin1String("qvperson"), Qt::CaseInsensitive) != 0) return nullptr;
        return new ScriptedPerson(parameters);
    }
};

}  // namespace qv::test

#include "PersonPlugin.moc"
