// SPDX-License-Identifier: GPL-3.0-or-later
// The processor the about page names: "Apple Silicon" for ARM builds, "Intel" for every other.
#include "platform/tivplatform.h"

#include <QTest>

class TestTivProcessorLabel : public QObject {
    Q_OBJECT
private slots:
    void label_data();
    void label();
    void thisBuild();
};

void TestTivProcessorLabel::label_data() {
    QTest::addColumn<QString>("architecture"); // as QSysInfo::buildCpuArchitecture() names it
    QTest::addColumn<QString>("expected");
    QTest::newRow("x86_64") << "x86_64"
                            << "Intel";
    QTest::newRow("i386") << "i386"
                          << "Intel";
    QTest::newRow("arm64") << "arm64"
                           << "Apple Silicon";
    QTest::newRow("arm (32-bit)") << "arm"
                                  << "Apple Silicon";
    // Neither: the label has only the two names.
    QTest::newRow("riscv64") << "riscv64"
                             << "Intel";
    QTest::newRow("unknown") << ""
                             << "Intel";
}

void TestTivProcessorLabel::label() {
    QFETCH(QString, architecture);
    QFETCH(QString, expected);
    QCOMPARE(TivPlatform::processorLabel(architecture), expected);
}

void TestTivProcessorLabel::thisBuild() {
#if defined(Q_PROCESSOR_ARM)
    QCOMPARE(TivPlatform::processorLabel(), QStringLiteral("Apple Silicon"));
#else
    QCOMPARE(TivPlatform::processorLabel(), QStringLiteral("Intel"));
#endif
}

QTEST_GUILESS_MAIN(TestTivProcessorLabel)
#include "tst_tivprocessorlabel.moc"
