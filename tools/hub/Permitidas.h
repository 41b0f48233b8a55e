#pragma once
// The client addresses the hub accepts, as networks (address/prefix length).
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

class RedesPermitidas {
public:
    // Networks written as "192.168.1.0/24" or a single address; none given means loopback only.
    // nullopt when one of them is not an address.
    static std::optional<RedesPermitidas> Leer(const QStringList& redes);

    bool Contiene(const QHostAddress& direccion) const;
    QString Texto() const;  // for the log

private:
    QList<QPair<QHostAddress, int>> redes_;
};
