/*
 * Runs findClippedText over small QML scenes and checks it in both directions: a scene with a
 * fault must give exactly one report, and a sound scene none. A single table holds the scenes. The
 * loop after it builds each one inside a fresh window, draws it, walks it and compares the result
 * with the row's expected prefix. A new case therefore needs only a new row, but the item at fault
 * has to carry the object name 't', because the loop checks the reported path against it.
 */
#include "views/design/ClippedText.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace quillmere {
namespace {

// Each case draws one text item named "t" in a 300 by 200 window; `problem`
// is the start of what the walk reports for it, empty for nothing.
TEST(ClippedTextTest, ReportsCutTextAndOnlyThat) {
  // Many rows depend on this text being wider than 75 points, taking several lines at 120, and
  // starting with a word wider than 50. It lands inside single-quoted QML strings, so an
  // apostrophe in it would end the string early.
  const QString longText = QStringLiteral("Attachments are limited to 25 MB in total");
  // Rows are filled by position, so the order of the fields matters. Many rows come in near pairs
  // that differ in one property, which pins the rule to that property: the text at y 85 under a
  // bar at y 92 passes while contentHeight 400 in a height of 100 leaves 300 to scroll, and is
  // reported once contentHeight is 100 and nothing can scroll.
  struct Case {
    const char* name;
    // Becomes the body of the 300 by 200 window, so it may hold several siblings, and a later one
    // is drawn over an earlier one unless z says otherwise. Positions are picked against that
    // size: the popup at x 250 with width 100 ends at 350, past the edge at 300, while the one at
    // x 150 ends at 250 and fits.
    QString qml;
    // Only a prefix, since the figures that follow depend on the fonts. It is matched from the
    // first character, so "drawn" does not accept a report that begins "button drawn" or "popup
    // drawn".
    QString problem;
  } cases[] = {
      {"fits", "Text { objectName: 't'; text: 'Archive' }", ""},
      {"squeezed without an ellipsis", "Text { objectName: 't'; width: 75; text: '%1' }", "wider than its box"},
      {"squeezed with an ellipsis", "Text { objectName: 't'; width: 75; elide: Text.ElideRight; text: '%1' }", ""},
      {"an ellipsis for a box rounded down",
       "Text { objectName: 't'; width: Math.ceil(implicitWidth) - 1; elide: Text.ElideRight; "
       "text: 'Priya Shah, Alex Morgan' }",
       "an ellipsis though it nearly fits"},
      {"an ellipsis for a box left a fraction short beside others",
       "Text { objectName: 't'; width: implicitWidth - 0.5; elide: Text.ElideRight; "
       "text: 'Services agreement: revised draft' }",
       ""},
      {"squeezed and clipped", "Text { objectName: 't'; width: 75; clip: true; text: '%1' }", "wider than its box"},
      {"wrapped", "Text { objectName: 't'; width: 120; wrapMode: Text.Wrap; %2 text: '%1' }", ""},
      // Lato puts a gap between lines that Qt Quick leaves out.
      {"wrapped with lines that touch",
       "Text { objectName: 't'; width: 120; wrapMode: Text.Wrap; font.family: 'Lato'; font.pixelSize: 13; text: '%1' }",
       "lines touch"},
      {"wrapped closer than its face's spacing",
       "Text { objectName: 't'; width: 120; wrapMode: Text.Wrap; lineHeightMode: Text.FixedHeight; lineHeight: 8; "
       "text: '%1' }",
       "lines touch"},
      {"one wrapped line at the font's height", "Text { objectName: 't'; width: 280; wrapMode: Text.Wrap; text: 'Archive' }",
       ""},
      {"a word broken across lines", "Text { objectName: 't'; width: 50; wrapMode: Text.Wrap; text: '%1' }",
       "breaks a word"},
      {"words wrapped whole overflow instead", "Text { objectName: 't'; width: 50; wrapMode: Text.WordWrap; text: '%1' }",
       "wider than its box"},
      {"line limit without an ellipsis",
       "Text { objectName: 't'; width: 120; wrapMode: Text.Wrap; maximumLineCount: 1; text: '%1' }",
       "lines cut without an ellipsis"},
      {"line limit with an ellipsis",
       "Text { objectName: 't'; width: 120; wrapMode: Text.Wrap; maximumLineCount: 1; elide: Text.ElideRight; "
       "text: '%1' }",
       ""},
      {"lines clipped at the bottom",
       "Text { objectName: 't'; width: 120; height: 20; clip: true; wrapMode: Text.Wrap; %2 text: '%1' }",
       "lines clipped at the bottom"},
      {"past the right edge", "Text { objectName: 't'; x: 250; text: '%1' }", "drawn"},
      {"past the top edge", "Text { objectName: 't'; y: -12; text: 'Archive' }", "drawn"},
      {"right-aligned into its box", "Text { objectName: 't'; x: 200; width: 100; horizontalAlignment: Text.AlignRight; "
       "text: 'Archive' }",
       ""},
      {"hidden", "Text { objectName: 't'; visible: false; width: 75; text: '%1' }", ""},
      {"transparent parent", "Item { opacity: 0; Text { objectName: 't'; width: 75; text: '%1' } }", ""},
      {"scrolled out of a clipping list",
       "Item { width: 300; height: 100; clip: true; Text { objectName: 't'; y: 150; x: 250; text: '%1' } }", ""},
      {"cut by a clipping parent at the window's edge is no overflow",
       "Item { x: 200; width: 100; height: 100; clip: true; Text { objectName: 't'; x: 50; text: 'Archive all' } }", ""},
      {"read-only area squeezed", "TextEdit { objectName: 't'; width: 75; readOnly: true; text: '%1' }",
       "wider than its box"},
      {"field showing the end of its text", "TextInput { objectName: 't'; width: 75; text: '%1' }",
       "shows the end of its text"},
      {"field showing the start of its text",
       "TextInput { objectName: 't'; width: 75; autoScroll: false; text: '%1' }", ""},
      {"field that fits", "TextInput { objectName: 't'; width: 200; text: 'Archive' }", ""},
      // Buttons: cut by a fixed clip or the window, not by scrolling.
      {"button cut by a clipping parent",
       "Item { width: 100; height: 100; clip: true; T.AbstractButton { objectName: 't'; x: 60; width: 80; height: 20 } }",
       "button cut by a clipping ancestor"},
      {"button hidden whole by a folded section",
       "Item { width: 100; height: 0; clip: true; T.AbstractButton { objectName: 't'; width: 80; height: 20 } }", ""},
      {"button half scrolled out of a list",
       "Flickable { width: 300; height: 100; clip: true; contentHeight: 400; "
       "T.AbstractButton { objectName: 't'; y: 90; width: 80; height: 20 } }",
       ""},
      {"button half scrolled out of a clipped scroll view",
       "Item { width: 300; height: 100; clip: true; Flickable { anchors.fill: parent; contentHeight: 400; "
       "T.AbstractButton { objectName: 't'; y: 90; width: 80; height: 20 } } }",
       ""},
      {"button cut by a clip narrower than its scroll view",
       "Item { width: 300; height: 50; clip: true; Flickable { width: 300; height: 100; contentHeight: 400; "
       "T.AbstractButton { objectName: 't'; y: 40; width: 80; height: 20 } } }",
       "button cut by a clipping ancestor"},
      {"button past the window's edge", "T.AbstractButton { objectName: 't'; x: 260; width: 80; height: 20 }",
       "button drawn"},
      // Text under an opaque item drawn after it.
      {"partly under a later sibling",
       "Text { objectName: 't'; text: 'Archive all' } Rectangle { x: 30; width: 100; height: 40; color: 'white' }",
       "covered by an item drawn over it"},
      {"partly under an ancestor's later sibling",
       "Item { Item { Text { objectName: 't'; text: 'Archive all' } } } "
       "Item { Rectangle { x: 30; width: 100; height: 40; color: 'white' } }",
       "covered by an item drawn over it"},
      {"over an earlier sibling",
       "Rectangle { x: 30; width: 100; height: 40; color: 'white' } Text { objectName: 't'; text: 'Archive all' }", ""},
      {"raised over a later sibling",
       "Text { objectName: 't'; z: 1; text: 'Archive all' } Rectangle { x: 30; width: 100; height: 40; color: 'white' }",
       ""},
      {"under a translucent sibling",
       "Text { objectName: 't'; text: 'Archive all' } Item { opacity: 0.5; Rectangle { x: 30; width: 100; height: 40 } }",
       ""},
      {"under a see-through fill",
       "Text { objectName: 't'; text: 'Archive all' } Rectangle { x: 30; width: 100; height: 40; color: '#80ffffff' }", ""},
      {"hidden whole by a page over it",
       "Text { objectName: 't'; text: 'Archive all' } Rectangle { width: 300; height: 200; color: 'white' }", ""},
      {"under a bar it can scroll out from",
       "Flickable { width: 300; height: 100; contentHeight: 400; Text { objectName: 't'; y: 85; text: 'Archive all' } } "
       "Rectangle { y: 92; width: 300; height: 20; color: 'white' }",
       ""},
      {"its top under a bar at the bottom of a list that goes on",
       "Flickable { width: 300; height: 120; contentHeight: 400; Text { objectName: 't'; y: 98; text: 'Archive all' } } "
       "Rectangle { y: 80; width: 300; height: 22; color: 'white' }",
       ""},
      {"under a header at the top of a list at its start",
       "Flickable { width: 300; height: 120; contentHeight: 400; Text { objectName: 't'; y: 12; text: 'Archive all' } } "
       "Rectangle { width: 300; height: 18; color: 'white' }",
       "covered by an item drawn over it"},
      {"at the end of a list, under a bar",
       "Flickable { width: 300; height: 100; contentHeight: 100; Text { objectName: 't'; y: 85; text: 'Archive all' } } "
       "Rectangle { y: 92; width: 300; height: 20; color: 'white' }",
       "covered by an item drawn over it"},
      // Popups kept inside the window.
      {"a popup past the window's edge",
       "T.Popup { objectName: 't'; visible: true; x: 250; width: 100; height: 40; "
       "contentItem: Item {} }",
       "popup drawn"},
      {"a popup inside the window",
       "T.Popup { objectName: 't'; visible: true; x: 150; width: 100; height: 40; "
       "contentItem: Item {} }",
       ""},
      {"under a popup",
       "Text { objectName: 't'; text: 'Archive all' } "
       "T.Popup { visible: true; x: 30; width: 100; height: 40; background: Rectangle { color: 'white' } }",
       ""},
  };
  // An EXPECT that fails lets the remaining rows run, but an ASSERT that fails returns from the
  // whole test, and the rows after it are not tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the component and the root object so that it is destroyed after them; QML
    // objects must not outlive their engine. A new one per row also keeps state from passing
    // between cases.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // %2: a line height well past the face's spacing.
    const QString spaced = QStringLiteral("lineHeightMode: Text.FixedHeight; lineHeight: 30;");
    QString item = c.qml;
    // Plain replacement leaves rows without a marker as they are. The second pass also scans the
    // text the first one inserted, so longText must not contain the second marker.
    item.replace(QStringLiteral("%1"), longText).replace(QStringLiteral("%2"), spaced);
    // The source is compiled from memory, and the URL serves only as its name. Its last part is
    // the file name the reports are expected to carry.
    component.setData(("import QtQuick\nimport QtQuick.Templates as T\nWindow { width: 300; height: 200; visible: true\n" + item + "\n}")
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/Case.qml")));
    // The caller owns what create() returns, so the window closes at the end of each turn, before
    // the next row opens its own.
    std::unique_ptr<QObject> root(component.create());
    // A mistake in a row's QML gives a null root here, and the message then shows the QML error.
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    // The image is thrown away. Grabbing renders the window at once, which settles the layout the
    // walk needs without waiting on the event loop.
    window->grabWindow();
    const auto found = findClippedText(window);
    if (c.problem.isEmpty()) {
      EXPECT_TRUE(found.empty()) << (found.empty() ? "" : describe(found.front()).toStdString());
      continue;
    }
    // Stops before front() is called on an empty vector. Exactly one report also means that an
    // item which is both squeezed and clipped must not be reported twice.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.front().problem.startsWith(c.problem)) << describe(found.front()).toStdString();
    // The path is the bare name even in rows that nest the item in Item or Flickable wrappers, so
    // ancestors without an object name must add nothing to it.
    EXPECT_EQ(found.front().path, QStringLiteral("t"));
    EXPECT_EQ(found.front().file, QStringLiteral("Case.qml"));
  }
}

}  // namespace
}  // namespace quillmere
