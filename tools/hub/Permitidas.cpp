/*
 * Turns the network texts into address and prefix pairs, then tests each client address against
 * them in turn. One bad entry rejects the whole list.
 */
#include "Permitidas.h"

std::optional<RedesPermitidas> RedesPermitidas::Leer(const QStringList& redes) {
    RedesPermitidas permitidas;
    for (QString red : redes.isEmpty() ? QStringList{"127.0.0.0/8", "::1"} : redes) {
        // A single address is the network of that address alone.
        if (!red.contains(u'/')) red += red.contains(u':') ? QStringLiteral("/128") : QStringLiteral("/32");
        const auto subred = QHostAddress::parseSubnet(red);
        // parseSubnet marks a text it cannot read with a prefix length of -1.
        if (subred.second < 0) return std::nullopt;
        permitidas.redes_.append(subred);
    }
    return permitidas;
}

bool RedesPermitidas::Contiene(const QHostAddress& direccion) const {
    for (const auto& red : redes_) {
        // Addresses of different protocols never match, so an IPv4 client needs an IPv4 network;
        // Escucha already turns IPv4-mapped peers into plain IPv4.
        if (direccion.isInSubnet(red)) return true;
    }
    return false;
}

QString RedesPermitidas::Texto() const {
    QStringList textos;
    for (const auto& red : redes_) textos.append(red.first.toString() + u'/' + QString::number(red.second));
    return textos.join(QStringLiteral(", "));
}
