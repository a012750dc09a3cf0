#include "views/design/ClosedNetwork.h"

#include <QNetworkRequest>

namespace quillmere {

QNetworkReply* ClosedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                         QIODevice* outgoingData) {
  Q_UNUSED(request);
  // A request for no address fails with "protocol unknown" before any I/O.
  return QNetworkAccessManager::createRequest(op, QNetworkRequest(QUrl()), outgoingData);
}

ClosedNetworkFactory& ClosedNetworkFactory::shared() {
  static ClosedNetworkFactory factory;
  return factory;
}

}  // namespace quillmere
