import QtQml

// A newsletter as senders write them: a table layout with remote images, a
// tracking pixel and a script, quoted text, a link and preformatted text.
// Remote images come from the harness's image server.
QtObject {
    readonly property string html:
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">"
        + "<tr><td><img src=\"" + screenshotImages + "/banner.png\" width=\"600\" height=\"200\" alt=\"The Weekly Fold\"></td></tr>"
        + "<tr><td><h2>The Weekly Fold, issue 42</h2>"
        + "<p>Hello Ann, here is what happened in the studio this week. We finally shipped the new "
        + "<a href=\"https://fold.example.com/release\">paper binding tool</a>, and the waiting list is open.</p>"
        + "<blockquote>Good design is as little design as possible.</blockquote>"
        + "<p>Three things worth your time:</p>"
        + "<ul><li>A field guide to Japanese stab binding</li><li>Why margins matter on small screens</li>"
        + "<li>Our reading list for the long weekend</li></ul>"
        + "<pre>Workshop: Saturday 10:00, room 4</pre>"
        + "<p style=\"color: #888; font-size: 12px\">You get this because you signed up at fold.example.com. "
        + "<a href=\"https://fold.example.com/unsubscribe\">Unsubscribe</a></p>"
        + "<img src=\"" + screenshotImages + "/open/42.gif\" width=\"1\" height=\"1\">"
        + "<script>document.body.innerHTML = 'tracked'</script>"
        + "</td></tr></table>"
}
