/*
 * Tests the form of a URL without opening it; QUrl lower-cases schemes, so HTTP passes too.
 */
#include "common/util/DireccionWeb.h"

bool EsDireccionWeb(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
