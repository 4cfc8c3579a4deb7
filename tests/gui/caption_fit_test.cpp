// Every caption of the form inside its control, measured with the control's
// own font against what the control leaves it, with Qt at its usual scale and
// at half as large again (QT_SCALE_FACTOR). Qt reads the scale once per
// process: the form is measured by caption_probe, a child process.
#include <QProcess>
#include <QTest>

#include "tests/gui/gui_test.h"

namespace {

struct ScaleRow {
  const char* name;
  const char* factor;  // QT_SCALE_FACTOR
};

const ScaleRow kScaleRows[] = {
    {"at 100%", "1"},
    {"at 150%", "1.5"},
};

// The buttons 按钮1 to 按钮5 and the labels 标签1 and 标签2; 标签3 starts
// empty.
constexpr int kCaptions = 7;

}  // namespace

class CaptionFitTest : public QObject {
  Q_OBJECT

 private slots:
  void captionsFitTheirControls_data() { AddTableRows(kScaleRows); }

  void captionsFitTheirControls() {
    const ScaleRow& scale = FetchTableRow(kScaleRows);
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", scale.factor);
    probe.setProcessEnvironment(environment);
    probe.start(RUZIDUZ_CAPTION_PROBE_PATH);
    if (!probe.waitForFinished(60000)) probe.kill();
    probe.waitForFinished();
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             probe.readAllStandardError().constData());

    const QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + kCaptions);
    QCOMPARE(lines[0], QStringLiteral("scale %1").arg(scale.factor));
    for (const QString& line : lines.mid(1)) {
      const QStringList fields = line.split('\t');  // name, width, height, room's width, height
      QCOMPARE(fields.size(), 5);
      const QByteArray where = line.toUtf8();
      QVERIFY2(fields[1].toInt() > 0, where.constData());
      QVERIFY2(fields[1].toInt() <= fields[3].toInt(),
               ("clipped at the sides: " + where).constData());
      QVERIFY2(fields[2].toInt() <= fields[4].toInt(),
               ("clipped at top and bottom: " + where).constData());
    }
  }
};

REGISTER_GUI_TEST(CaptionFitTest);

#include "caption_fit_test.moc"
