// SPDX-License-Identifier: GPL-3.0-or-later
// The processor the about page names: the architecture's usual name, never a chip maker's.
#include "platform/tivplatform.h"

#include <QSysInfo>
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
    const QList<QPair<const char *, const char *>> rows = {
        {"x86_64", "x86-64"}, // Intel and AMD alike
        {"i386", "x86"},
        {"arm64", "ARM64"},
        {"arm", "ARM"},
        {"riscv64", "RISC-V 64"},
        {"riscv32", "RISC-V 32"},
        {"power64", "POWER64"},
        {"power", "PowerPC"},
        {"s390x", "IBM Z"},
        {"mips64", "MIPS64"},
        {"mips", "MIPS"},
        {"loongarch64", "LoongArch64"},
        // A name the table does not know stays as Qt spells it, never a wrong maker's name.
        {"sparcv9", "sparcv9"},
        {"", "unknown"},
        // Names match whole: no prefix makes another architecture.
        {"arm64e", "arm64e"},
        {"x86_64_v2", "x86_64_v2"},
    };
    for (const auto &[architecture, expected] : rows)
        QTest::newRow(*architecture ? architecture : "(empty)")
            << QString::fromLatin1(architecture) << QString::fromLatin1(expected);
}

void TestTivProcessorLabel::label() {
    QFETCH(QString, architecture);
    QFETCH(QString, expected);
    QCOMPARE(TivPlatform::processorLabel(architecture), expected);
}

void TestTivProcessorLabel::thisBuild() {
    const QString label = TivPlatform::processorLabel();
    QCOMPARE(label, TivPlatform::processorLabel(QSysInfo::buildCpuArchitecture()));
    QVERIFY(label != QLatin1String("Intel") && label != QLatin1String("Apple Silicon"));
#if defined(Q_PROCESSOR_X86_64)
    QCOMPARE(label, QStringLiteral("x86-64"));
#elif defined(Q_PROCESSOR_ARM_64)
    QCOMPARE(label, QStringLiteral("ARM64"));
#endif
}

QTEST_GUILESS_MAIN(TestTivProcessorLabel)
#include "tst_tivprocessorlabel.moc"
