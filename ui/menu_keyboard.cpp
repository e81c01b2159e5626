#include "ui/menu_keyboard.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

namespace tamo {
namespace {

// The application's style, except that Alt alone does not move into the menu bar.
class NoAltNavigationStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

void giveFocusBackOnHide(QMenu& menu, QWidget& picture) {
  QObject::connect(&menu, &QMenu::aboutToHide, &picture, [target = QPointer<QWidget>(&picture)] {
    // After the closing key or click is handled: Esc puts the bar into keyboard mode then.
    QTimer::singleShot(0, target, [target] {
      if (target && QApplication::activePopupWidget() == nullptr) {
        target->setFocus(Qt::OtherFocusReason);
      }
    });
  });
  for (QAction* action : menu.actions()) {
    if (QMenu* submenu = action->menu()) giveFocusBackOnHide(*submenu, picture);
  }
}

}  // namespace

void leaveKeyboardToMachine(QMenuBar& bar, QWidget& picture) {
  auto* style = new NoAltNavigationStyle;
  style->setParent(&bar);
  bar.setStyle(style);
  for (QAction* action : bar.actions()) {
    if (QMenu* menu = action->menu()) giveFocusBackOnHide(*menu, picture);
  }

  auto* openMenus = new QAction(&bar);
  openMenus->setObjectName("openMenus");
  openMenus->setShortcut(QKeySequence(Qt::Key_F10));
  openMenus->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(openMenus, &QAction::triggered, &bar, [&bar] {
    if (bar.isVisible() && !bar.actions().isEmpty()) bar.setActiveAction(bar.actions().first());
  });
  // On the window, so the shortcut stays live whatever has the focus.
  bar.window()->addAction(openMenus);

  picture.setFocusPolicy(Qt::ClickFocus);
  picture.setFocus(Qt::OtherFocusReason);
}

}  // namespace tamo
