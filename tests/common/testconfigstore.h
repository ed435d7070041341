// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "config/tivconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// The configuration store as the tests need it: TivConfig opened, empty, on "Configurations.plist"
// in a fresh temporary folder of its own, the file not yet written. A test opens it in init() and
// closes it in cleanup() (or lets the fixture go), so no test sees another test's entries or files.
class TestConfigStore {
public:
    TestConfigStore() = default;
    TestConfigStore(const TestConfigStore &) = delete;
    TestConfigStore &operator=(const TestConfigStore &) = delete;
    ~TestConfigStore() { Close(); }

    // A new folder and a new, empty store on the file in it; false when no folder could be made.
    // A version text is what start-up sets for the file's comment line; each Reopen sets it again.
    bool Open(const QString &versionText = QString()) {
        Close();
        mDir = std::make_unique<QTemporaryDir>();
        if (!mDir->isValid())
            return false;
        mVersionText = versionText;
        Reopen();
        return true;
    }

    // As at a new start of the program: the store is dropped and made again, empty, on the same
    // file, which stays on disk as it is (Read loads it).
    void Reopen() {
        TivConfig::Reset();
        if (!mVersionText.isNull())
            TivConfig::SetVersionText(mVersionText);
        TivConfig::Init(filePath());
    }

    // No store any more; the folder and all in it are removed (write access to the folder is
    // given back first, for a test that took it away).
    void Close() {
        TivConfig::Reset();
        if (mDir) {
            QFile::setPermissions(mDir->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            mDir.reset();
        }
    }

    // The configuration file's path (empty while the fixture is closed).
    QString filePath() const {
        return mDir ? mDir->filePath(QStringLiteral("Configurations.plist")) : QString();
    }
    // The folder holding it, with nothing else in it at first.
    QString folderPath() const { return mDir ? mDir->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mVersionText;
};
