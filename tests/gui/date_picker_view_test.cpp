// The date picker at the desktop, as a person uses it: a click on a day's number chooses that
// day, the starting day stands sunken, and Page Up and Page Down in the month field step the year.

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWindow>
#include <atomic>

#include "core/calendar/calendar.h"
#include "tests/gui/desktop_fixture.h"

namespace trv::gui::testing {
namespace {

class DatePickerView : public DesktopTest {
 protected:
  std::atomic<std::int32_t> chosen{0};
  std::atomic<bool> done{false};

  // Opens the picker on 13 December 2026 and waits until it shows its month.
  WindowView* open() {
    run([this] {
      chosen = core::Calendar(*rt, *text::dateNumber(2026, 12, 13));
      done = true;
    });
    WindowView* v = view(0);
    if (!v || !waitFor([&] { return v->window()->windowTitle() == "December 2026"; }))
      return nullptr;
    return v;
  }
  // The day cell showing `day`, as the model filled it.
  static int positionOf(WindowView* v, int day) {
    for (int p = 1; p <= 37; ++p)
      if (auto* l = qobject_cast<QLabel*>(v->controlWidget(core::calendarLabel(p)));
          l && l->text() == QString::number(day))
        return p;
    return 0;
  }
};

TEST_F(DatePickerView, AClickOnADaysNumberChoosesThatDay) {
  WindowView* v = open();
  ASSERT_NE(v, nullptr);
  const int p = positionOf(v, 15);
  ASSERT_GT(p, 0);
  QWidget* label = v->controlWidget(core::calendarLabel(p));
  ASSERT_TRUE(waitFor([&] { return label->isVisible() && v->window()->windowHandle(); }));
  // Through the window, where the pointer lands, as a person's click arrives.
  QWindow* shown = v->window()->windowHandle();
  const QPoint at = label->mapTo(v->window(), label->rect().center());
  QTest::mouseClick(shown, Qt::LeftButton, {}, at);
  ASSERT_TRUE(waitFor([&] { return done.load(); }));
  EXPECT_EQ(chosen.load(), *text::dateNumber(2026, 12, 15));
}

TEST_F(DatePickerView, TheStartingDayStandsSunkenAndNoOtherDay) {
  WindowView* v = open();
  ASSERT_NE(v, nullptr);
  const int marked = positionOf(v, 13);
  ASSERT_GT(marked, 0);
  for (int p = 1; p <= 37; ++p) {
    auto* cell = qobject_cast<QPushButton*>(v->controlWidget(core::calendarCell(p)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->isDown() || cell->isChecked(), p == marked) << "position " << p;
  }
  saveArtefact(v->window(), "date_picker.png");
}

TEST_F(DatePickerView, PageUpAndPageDownInTheMonthFieldStepTheYear) {
  WindowView* v = open();
  ASSERT_NE(v, nullptr);
  auto* month = qobject_cast<QSpinBox*>(v->controlWidget(core::kCalendarMonthField));
  ASSERT_NE(month, nullptr);
  month->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(waitFor([&] { return month->hasFocus(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_TRUE(waitFor([&] { return v->window()->windowTitle() == "December 2027"; }))
      << v->window()->windowTitle().toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_TRUE(waitFor([&] { return v->window()->windowTitle() == "December 2025"; }))
      << v->window()->windowTitle().toStdString();
  EXPECT_EQ(month->value(), 12);
}

}  // namespace
}  // namespace trv::gui::testing
