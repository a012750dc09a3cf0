#include "views/design/ControlsPalette.h"

#include <QGuiApplication>
#include <QWindow>

#include "views/design/Theme.h"

namespace quillmere {

QPalette controlsPalette(const Theme& theme) {
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, theme.windowBackground());
    palette.setColor(group, QPalette::WindowText, theme.primaryText());
    palette.setColor(group, QPalette::Base, theme.textBackground());
    palette.setColor(group, QPalette::AlternateBase, theme.subtleFill());
    palette.setColor(group, QPalette::Text, theme.primaryText());
    palette.setColor(group, QPalette::PlaceholderText, theme.placeholder());
    palette.setColor(group, QPalette::Button, theme.windowBackground());
    palette.setColor(group, QPalette::ButtonText, theme.primaryText());
    palette.setColor(group, QPalette::BrightText, theme.onInk());
    // Following the desktop, the highlight stays unset, so the application
    // palette keeps reporting the desktop's own colour as it changes.
    if (!theme.followsSystemAccent()) palette.setColor(group, QPalette::Highlight, theme.accent());
    palette.setColor(group, QPalette::HighlightedText, theme.onInk());
    palette.setColor(group, QPalette::Light, theme.hoverFill());
    palette.setColor(group, QPalette::Midlight, theme.strongFill());
    palette.setColor(group, QPalette::Mid, theme.separator());
    palette.setColor(group, QPalette::Dark, theme.border());
    palette.setColor(group, QPalette::Shadow, theme.border());
    palette.setColor(group, QPalette::ToolTipBase, theme.textBackground());
    palette.setColor(group, QPalette::ToolTipText, theme.primaryText());
    palette.setColor(group, QPalette::Link, theme.accentText());
  }
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, theme.tertiaryText());
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Mid, QPalette::Dark, QPalette::Light,
                    QPalette::Midlight, QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText})
    if (palette.isBrushSet(QPalette::Active, role)) palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
  return palette;
}

void followThemeWithControls() {
  static bool following = false;
  if (following || !QGuiApplication::instance()) return;
  following = true;
  Theme& theme = Theme::instance();
  auto apply = [&theme] {
    QGuiApplication::setPalette(controlsPalette(theme));
    // Qt posts the change to each window; delivered now, the windows take
    // the new colours in the same turn as the bindings that read the theme.
    for (QWindow* window : QGuiApplication::topLevelWindows())
      QCoreApplication::sendPostedEvents(window, QEvent::ApplicationPaletteChange);
  };
  // An appearance change signals the accent too, so this is every change.
  QObject::connect(&theme, &Theme::accentChanged, qApp, apply);
  apply();
}

}  // namespace quillmere
