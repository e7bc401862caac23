#pragma once
// The base of a Qt Test program's test object: each test starts with a
// settings folder of its own (dir) and ends with the program as the test
// found it (RestoreProgram).
#include <QObject>

#include <memory>

#include "AppFixture.h"
#include "support/SettingsFolder.h"

namespace vornel::test {

class AppTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<SettingsFolder> dir;

protected slots:
    void init() { dir = std::make_unique<SettingsFolder>(); }
    void cleanup() {
        RestoreProgram();
        dir.reset();
    }
};

} // namespace vornel::test
