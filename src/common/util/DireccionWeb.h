#pragma once
// Addresses that come from settings or from a service's answer are fetched only over the web: a
// file:, data: or other link must not make the program read local files or run what it finds.
#include <QUrl>

// A valid http or https URL with a host.
bool EsDireccionWeb(const QUrl& url);
