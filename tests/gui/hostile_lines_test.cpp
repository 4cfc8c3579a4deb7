// Domain lines that try to lead the window's requests elsewhere or to smuggle
// header lines into them: the sample service's request log shows where each
// request went and what it carried, and the run goes on to the good domain
// after them. (Names such as "user:pw@evil.example" are domains like any
// other to the service, which serves pages for them.)
#include <QTest>

#include "host/host.h"
#include "tests/gui/gui_test.h"
#include "tests/gui/modal_script.h"
#include "tests/gui/window_controls.h"
#include "tests/support/hostile_lines.h"
#include "tests/support/scoped_env.h"
#include "tools/sample-service/service_process.h"

class HostileLinesTest : public QObject {
  Q_OBJECT

 private slots:
  void hostileLinesReachOnlyTheRankHost() {
    SampleService service(SampleService::Options{.log = true});
    ScopedEnv proxy("http_proxy", service.proxyUrl());
    Text lines;
    for (const HostileLine& hostile : HostileLines()) {
      lines += BytesToText(ConvertEncoding(TextToBytes(hostile.line), "UTF-8", "GBK")) + "\r\n";
    }
    WriteText(Control::kDomainBox, lines + "b.com");  // one page of twelve keywords

    QStringList transcript;
    ModalScript script({[&transcript](QWidget* modal) {
      transcript << TranscriptEntry(modal);
      PressOk(modal);
    }});
    QTest::mouseClick(WindowControl("按钮1"), Qt::LeftButton);

    QCOMPARE(transcript + script.problems,
             QStringList{MessageEntry("提示", "提取完毕！", "information")});
    const std::vector<LoggedRequest> requests = service.Requests();
    QVERIFY(requests.size() > HostileLines().size());
    QCOMPARE(requests.back().target, std::string("http://rank.example.com/baidu/b.com/"));
    for (const LoggedRequest& request : requests) {
      const std::string fault = HostileRequestFault(request);
      QVERIFY2(fault.empty(), fault.c_str());
    }
  }
};

REGISTER_GUI_TEST(HostileLinesTest);

#include "hostile_lines_test.moc"
