#pragma once
// A program's own header.
