/*
 * Decides which addresses may be contacted and builds request addresses from a base. check()
 * parses text and leaves the verdict to isAllowed(), so both apply one rule; appending() does no
 * such check itself.
 */
#include "Cloud/ServiceAddress.h"

#include <QtNetwork/QHostAddress>

namespace vantrel::ServiceAddress {

bool isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const QString host = url.host().toLower();
    // Besides this name, plain http needs a literal loopback address; setAddress() only parses and
    // looks no name up.
    if (host == "localhost") return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

Checked check(const QString& text, const QString& name) {
    const QUrl url(text, QUrl::StrictMode);
    if (isAllowed(url)) return {url, {}};
    return {std::nullopt, name + " must be an https address (plain http only to this computer)."};
}

QUrl appending(const QUrl& base, const QString& path, const std::vector<std::pair<QString, QString>>& query) {
    QUrl url = base;
    QString joined = base.path(QUrl::FullyEncoded);
    if (!joined.endsWith('/')) joined += '/';
    // Slashes stay as separators, the rest is encoded: base path "/x" and "a/b c" give
    // "/x/a/b%20c".
    joined += QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    url.setPath(joined, QUrl::TolerantMode);
    QString items;
    for (const auto& [key, value] : query) {
        if (!items.isEmpty()) items += '&';
        items += QString::fromLatin1(QUrl::toPercentEncoding(key)) + '=' +
                 QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // A null string removes the query, so one carried by the base never survives.
    url.setQuery(items.isEmpty() ? QString() : items, QUrl::TolerantMode);
    url.setFragment(QString());
    return url;
}

}  // namespace vantrel::ServiceAddress
