/*
 * Supplies the reader's screens with messages, a selection of conversations and preview files, all
 * over one demo AppModel that the sample owns. show() builds a message by name and passes it to
 * the caller's view model, together with the app and, for the newsletter, a resolver for inline
 * images. Selecting conversations may have to wait for the list to fill, so it is retried on each
 * list change until it succeeds. The remote image setting is put back on destruction if a screen
 * changed it.
 */
#include "MessageSamples.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtQml/qqml.h>

#include <fstream>

#include "base/Base64.h"
#include "models/app/AppModel.h"
#include "models/reader/MessageViewModel.h"

namespace quillmere {
namespace {

Address address(const char* name, const char* email) { return Address{name, email}; }

// A small picture in the accent's hues, as a PNG.
std::string picture(int width, int height, QColor from, QColor to, const QString& label = {}) {
  QImage image(width, height, QImage::Format_ARGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  if (!label.isEmpty()) {
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The label scales with the picture: a height of 120 gives letters of 40 pixels.
    font.setPixelSize(height / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
  }
  // Painting has to be finished before the image is encoded.
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

std::string dataURL(const std::string& png) { return "data:image/png;base64," + base64Encoded(std::string_view(png)); }

// Fills in what the samples share; show() then overrides single fields. The age is in minutes, so
// 190 dates the message 11,400 seconds back. The body counts as loaded unless the caller resets
// the flag.
MessageDetail base(std::int64_t id, Address from, double minutesAgo) {
  MessageDetail message;
  message.id = id;
  message.accountID = "demo-work";
  message.from = std::move(from);
  message.to = {address("Alex Morgan", "alex@northwindlabs.com")};
  message.date = Date::now().adding(-60 * minutesAgo);
  message.isBodyLoaded = true;
  return message;
}

// The second image refers to "CID:Chart@Fold", while show() supplies the key "chart@fold". It
// therefore appears only if the scheme and the id are matched without regard to case.
constexpr const char* kNewsletter = R"(<table width="100%" bgcolor="#f4f1ea" cellpadding="0" cellspacing="0"><tr><td align="center">
<table width="560" bgcolor="#ffffff" cellpadding="24" cellspacing="0" style="border-radius:8px">
<tr><td><img src="cid:masthead@fold" width="512" height="120" alt="The Fold"></td></tr>
<tr><td style="font-family:Georgia,serif;color:#222">
<h2 style="margin:0 0 8px">This week in design</h2>
<p>Three studios on why they moved their whole process to paper prototypes, and what they lost on the way back.</p>
<p><img src="CID:Chart@Fold" width="240" height="100" alt="chart"></p>
<p><a href="https://thefold.news/issue/42">Read the issue online</a></p>
</td></tr></table></td></tr></table>)";

// The %1 is filled by QString::arg in show(), so any further percent sign followed by a digit
// would be taken as a placeholder too.
constexpr const char* kRemote = R"(<div style="font-family:sans-serif">
<p>Hi Alex, your March statement is ready.</p>
<img src="%1/banner.png" width="480" height="160" alt="Statement summary">
<p>Balance due: <b>$1,284.50</b> by 28 March.</p></div>)";

}  // namespace

MessageSample::MessageSample(QObject* parent) : QObject(parent) {
  AppModelOptions options;
  options.demo = true;
  app_ = std::make_unique<AppModel>(options);
}

MessageSample::~MessageSample() {
  // The members are destroyed after this body, so app_ is still alive here. The saved value is
  // empty when no screen touched the setting, and then nothing is written.
  if (savedRemoteImages_) app_->setLoadRemoteImages(*savedRemoteImages_);
}

void MessageSample::registerType() { qmlRegisterType<MessageSample>("QuillmereScreens", 1, 0, "MessageSample"); }

void MessageSample::setSelectedCount(int count) {
  selectedCount_ = count;
  // This must be cleared before the call below, which returns at once while ready_ is true. The
  // signal comes first so that watchers see the new count even when the selection has to wait.
  ready_ = false;
  Q_EMIT readyChanged();
  selectWhenListed();
}

// Runs both directly from setSelectedCount and as a slot of threadsChanged. The connection is
// never removed, so the check of ready_ is what keeps later list changes from selecting again.
void MessageSample::selectWhenListed() {
  if (ready_) return;
  if (static_cast<int>(app_->threads().size()) < selectedCount_) {
    // With a count of 3 and two threads listed, the work is left to the next change of the list.
    // The unique connection keeps repeated waits from stacking up calls.
    connect(app_.get(), &AppModel::threadsChanged, this, &MessageSample::selectWhenListed, Qt::UniqueConnection);
    return;
  }
  // Conversations of one account, so that Move To offers its folders.
  std::set<std::string> ids;
  const std::string account = app_->threads().front().accountID;
  // The size is tested before each insert, so a count of 3 stops at three distinct ids. Threads of
  // other accounts are passed over.
  for (const auto& thread : app_->threads())
    if (thread.accountID == account && static_cast<int>(ids.size()) < selectedCount_) ids.insert(thread.id());
  // The folders go into the store before the reload, which can then pick them up.
  // "Clients/Northwind" gives the list a nested folder.
  auto folders = app_->store()->saveFolders(account, {{"Clients", FolderRole::other}, {"Clients/Northwind", FolderRole::other}, {"Projects", FolderRole::other}});
  app_->reloadUserFolders();
  app_->setSelectedIDs(ids);
  // Set after the folders and the selection, and before the signal, so whoever reacts to it finds
  // everything in place.
  ready_ = true;
  Q_EMIT readyChanged();
}

// Takes a plain QObject because QML passes it in; anything that is not a MessageViewModel is
// ignored. Each branch only fills the local message, which is handed over once at the end. A name
// that matches no branch shows a default-constructed message.
void MessageSample::show(QObject* messageView, const QString& name) {
  auto* view = qobject_cast<MessageViewModel*>(messageView);
  if (!view) return;
  view->setApp(app_.get());
  MessageDetail message;
  if (name == u"priya") {
    message = base(1, address("Priya Raman", "priya@northwindlabs.com"), 190);
    message.text = "Can you confirm the revenue figure before Thursday's board call? I'd like to send the deck tonight.";
  } else if (name == u"marco") {
    message = base(2, address("Marco Bellini", "marco@northwindlabs.com"), 95);
    message.cc = {address("Priya Raman", "priya@northwindlabs.com")};
    message.text = "Deck is updated with last quarter's numbers. Only the revenue slide is still open.";
  } else if (name == u"plain-links") {
    message = base(3, address("Sam Okafor", "sam@okafor.studio"), 12);
    // Six recipients, one of them without a display name, replace the single one from base().
    message.to = {address("Alex Morgan", "alex@northwindlabs.com"), address("Priya Raman", "priya@northwindlabs.com"),
                  address("", "marco@northwindlabs.com"), address("Jun Park", "jun@northwindlabs.com"),
                  address("Lena Vogel", "lena@northwindlabs.com"), address("Ola Berg", "ola@northwindlabs.com")};
    message.text =
        "Hi all,\n\nThe revised floor plans are up at https://share.okafor.studio/plans/rev-7 and the old ones are "
        "archived on www.okafor.studio/archive.\n\nIf anything looks off, write to me or to studio@okafor.studio "
        "before Friday.\n\n— Sam";
  } else if (name == u"plain-long") {
    message = base(8, address("Jun Park", "jun@northwindlabs.com"), 20);
    // The size is checked once per week, before two whole paragraphs are added. The text thus ends
    // on a complete paragraph at 9000 bytes or somewhat more.
    for (int week = 1; message.text.size() < 9000; ++week) {
      message.text += "Week " + std::to_string(week) +
                      ": the site survey is done and the foundation crew starts on Monday. The permit office "
                      "wants the revised drawings, which are at https://share.northwindlabs.com/permits/w" +
                      std::to_string(week) + " for anyone who missed them.\r\n\r\n";
      message.text += "Open items: the lift quote, the window supplier's dates, and the parking plan for the "
                      "delivery trucks. Questions to site@northwindlabs.com.\r\n\r\n";
    }
  } else if (name == u"paper") {
    message = base(4, address("The Fold", "hello@thefold.news"), 300);
    message.html = kNewsletter;
    message.listUnsubscribe = "<https://thefold.news/u/alex>\n#one-click";
    const std::string masthead = dataURL(picture(512, 120, QColor(0x2E, 0x2A, 0x24), QColor(0xB0, 0x6A, 0x3B), "The Fold"));
    const std::string chart = dataURL(picture(240, 100, QColor(0x3B, 0x82, 0xF6), QColor(0x22, 0xC5, 0x5E)));
    // The pictures are captured by value because the view model may call the resolver after this
    // function has returned. It answers at once, within the call, with ids written without angle
    // brackets.
    view->setResolver([masthead, chart](const MessageDetail&, std::function<void(AppModel::InlineImages)> done) {
      done({{"masthead@fold", masthead}, {"chart@fold", chart}});
    });
  } else if (name == u"remote") {
    message = base(5, address("Harbor Bank", "statements@harborbank.com"), 40);
    // The base is read at this moment, so a screen has to set imagesBase before it calls show().
    message.html = QString::fromUtf8(kRemote).arg(imagesBase_).toStdString();
  } else if (name == u"look-alike") {
    // The domain has the digit 1 where the display name has a lower-case l.
    message = base(6, address("PayPal", "service@paypa1.com"), 8);
    message.text = "We noticed unusual activity on your account. Confirm your details within 24 hours at "
                   "https://paypa1.com/verify to keep it open.";
  } else if (name == u"draft") {
    message = base(7, address("Alex Morgan", "alex@northwindlabs.com"), 3);
    message.folderRole = FolderRole::drafts;
    message.to = {address("Priya Raman", "priya@northwindlabs.com")};
    message.text = "Priya — the figure is €48,200. I'll double-check the FX line and";
  } else if (name == u"attachments") {
    message = base(8, address("Lena Vogel", "lena@northwindlabs.com"), 60);
    message.text = "Here are the signed contract, the budget and two photos from the site visit.";
    // The entries span a long file name, a size of zero, a name without an extension and, last, an
    // inline picture with a content id.
    message.attachments = {
        {"2", "Northwind contract — signed final version with all annexes.pdf", "application/pdf", 2'480'000, {}, false, "base64"},
        {"3", "Budget 2027.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 48'200, {}, false, "base64"},
        {"4", "site-visit.jpg", "image/jpeg", 3'100'000, {}, false, "base64"},
        {"5", "notes", "application/octet-stream", 0, {}, false, "base64"},
        {"6", "logo.png", "image/png", 900, "<logo@x>", true, "base64"},
    };
  } else if (name == u"loading") {
    message = base(9, address("Jun Park", "jun@northwindlabs.com"), 1);
    // base() marks every body as loaded, so this has to be undone here.
    message.isBodyLoaded = false;
  }
  view->setMessage(message);
}

// Any kind other than "image" writes the text file. The file names are fixed, so a repeated call
// overwrites the earlier file.
void MessageSample::preview(const QString& kind) {
  const QString folder = QDir::temp().filePath(QStringLiteral("quillmere-preview-sample"));
  QDir().mkpath(folder);
  std::filesystem::path file;
  if (kind == u"image") {
    file = std::filesystem::path(folder.toStdString()) / "site-visit.png";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before its path reaches the app. Binary mode keeps the PNG bytes from being altered by
    // line-end translation.
    std::ofstream(file, std::ios::binary) << picture(960, 640, QColor(0x0E, 0x9A, 0xA7), QColor(0x8E, 0x4E, 0xC6), "Site visit");
  } else {
    file = std::filesystem::path(folder.toStdString()) / "meeting-notes.txt";
    std::ofstream(file) << "Board call, Thursday 10:00\n\n"
                           "1. Revenue: confirm €48,200 (Priya)\n"
                           "2. Deck: revenue slide still open (Marco)\n"
                           "3. Hiring plan for Q2\n\n"
                           "Send the final deck by Wednesday noon.\n";
  }
  app_->setQuickLookURL(file);
}

}  // namespace quillmere
