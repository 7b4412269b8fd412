// SPDX-License-Identifier: MIT
#include "guided_test_wiring.h"

#include "Unit1.h"
#include "Unit2.h"
#include "adapter_view.h"
#include "error_report.h"
#include "guided_test_tap.h"
#include "guided_test_window.h"

#include <QShortcut>

void wireGuidedTest(TForm1& form1, TForm2& form2)
{
    const AdapterView* view = &form1.adapterView();
    QObject::connect(view, &AdapterView::found, &form2, &tapAdapter);
    QObject::connect(view, &AdapterView::padInfoArrived, &form2, &tapPadInfo);
    QObject::connect(view, &AdapterView::fullPollArrived, &form2, &tapFullPoll);
    QObject::connect(view, &AdapterView::motorsArrived, &form2, &tapMotors);
    QObject::connect(view, &AdapterView::exchangeDone, &form2, &tapExchange);
    QObject::connect(view, &AdapterView::gone, &form2, &tapAdapterGone);

    auto* guidedTestKey = new QShortcut(QKeySequence(kGuidedTestKey), &form2);
    QObject::connect(guidedTestKey, &QShortcut::activated, &form2,
                     [] { guarded([] { openGuidedTest(); }); });
    QObject::connect(&form2, &TForm2::windowsClosing, &form2, [] {
        if (GuidedTestForm)
            GuidedTestForm->close();
    });
}
