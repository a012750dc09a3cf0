#pragma once

// Pictures made at test time for the sender-picture tests and benchmark,
// and the routes of their loopback HTTPS server.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include "tests/support/HttpsServer.h"

namespace quillmere::testing {

// An encoded image of the given size. A photo is opaque: `color` with a
// black square in its centre quarter. A logo is a `color` disc on a
// transparent ground.
inline std::string encodedImage(int width, int height, const char* format = "PNG", bool logo = false,
                                QColor color = QColor(30, 120, 200)) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(logo ? QColor(Qt::transparent) : color);
  QPainter painter(&image);
  if (logo) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.6, height * 0.6));
  } else {
    painter.fillRect(QRectF(width * 0.375, height * 0.375, width * 0.25, height * 0.25), Qt::black);
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

inline std::string pngOfWidth(int width) { return encodedImage(width, width); }

inline std::string svgImage(int width) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
         std::to_string(width) + "'><rect width='100%' height='100%' fill='#c03030'/></svg>";
}

// Replies by request target (path and query); anything else gets a 404.
// The handler shares the table, so the server may outlive the routes.
class Routes {
 public:
  explicit Routes(HttpsServer& server) {
    server.setHandler([table = table_](const RecordedRequest& request) {
      std::lock_guard guard(table->lock);
      auto found = table->replies.find(request.target);
      return found == table->replies.end() ? HttpsServer::Reply{404, {}, "missing"} : found->second;
    });
  }
  void set(const std::string& target, HttpsServer::Reply reply) {
    std::lock_guard guard(table_->lock);
    table_->replies[target] = std::move(reply);
  }

 private:
  struct Table {
    std::mutex lock;
    std::map<std::string, HttpsServer::Reply> replies;  // guarded by lock
  };
  std::shared_ptr<Table> table_ = std::make_shared<Table>();
};

}  // namespace quillmere::testing
