#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

namespace quillmere {

// The views' engines fetch nothing from the network: rich text (a pasted
// <img>, a style sheet) would otherwise load remote resources through the
// engine, loopback included. Every request fails at once; files and the
// application's resources load without the network as before. Any thread,
// as the engine asks.
class ClosedNetworkAccessManager : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

class ClosedNetworkFactory : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override { return new ClosedNetworkAccessManager(parent); }

  // The one factory engines share; it outlives them all.
  static ClosedNetworkFactory& shared();
};

}  // namespace quillmere
