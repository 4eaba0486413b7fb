#pragma once
// Addresses of the web service and of the token service: where they come
// from, whether Vantrel may talk to them, and how request paths are added.
//
// Tokens travel with every request, so an address must use https; plain http
// is accepted only to this computer (a loopback address), for local stand-ins.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace vantrel::ServiceAddress {

struct Checked {
    std::optional<QUrl> url;  // set when the address may be used
    QString error;            // otherwise: why not, as shown to the user
};

// Parses `text` (exactly as given) as the address named `name` in messages.
Checked check(const QString& text, const QString& name);

// https with a host, or http to a loopback address.
bool isAllowed(const QUrl& url);

// `base` with `path` added as one more path component (a base that carries a
// path keeps it in front) and the query items in the order given.
QUrl appending(const QUrl& base, const QString& path, const std::vector<std::pair<QString, QString>>& query = {});

}  // namespace vantrel::ServiceAddress
