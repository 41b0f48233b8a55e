#include "common/ui/TecladoCodigo.h"

#include "common/media/modPrincipal.h"

KTecladoCodigo::KTecladoCodigo(QWidget* parent, const QRect& sitio, const QRect& teclas,
                               const QString& caption)
    : KMarco(caption, parent) {
    setGeometry(sitio);
    constexpr int hueco = 4;
    const int ancho = (teclas.width() - 2 * hueco) / 3;
    const int alto = (teclas.height() - 3 * hueco) / 4;
    auto sitioTecla = [&](int fila, int columna) {
        return QRect(teclas.x() + columna * (ancho + hueco), teclas.y() + fila * (alto + hueco), ancho, alto);
    };
    for (int i = 0; i < 10; ++i) {
        auto* b = new KBoton(QString::number((i + 1) % 10), this);
        b->setGeometry(i < 9 ? sitioTecla(i / 3, i % 3) : sitioTecla(3, 0));
        b->SetBackColor(kGrisClaro);
        b->SetForeColor(0x000000);
        QFont f = b->font();
        f.setPointSize(14);
        f.setBold(true);
        b->setFont(f);
        b->setFocusPolicy(Qt::NoFocus);
        b->RepiteDobleToque = true;
        connect(b, &QPushButton::clicked, this, [this, i] { Q_EMIT Numero(i); });
        cmdNumero.push_back(b);
    }
    Text1 = new QLineEdit(this);
    const QRect caja = sitioTecla(3, 1).united(sitioTecla(3, 2));
    Text1->setGeometry(caja);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setAlignment(Qt::AlignCenter);
    QFont f = Text1->font();
    f.setPointSize(16);
    f.setBold(true);
    Text1->setFont(f);
}

std::optional<qint32> KTecladoCodigo::Agrega(int Index) {
    digitos_ += cmdNumero[Index]->text();
    Text1->setText(QString(digitos_.size(), u'*'));
    // The length is tested and not the value, so leading zeros count.
    if (digitos_.size() < kDigitos) return std::nullopt;
    return digitos_.toInt();
}

void KTecladoCodigo::Vacia() {
    digitos_.clear();
    Text1->clear();
}

std::optional<qint32> KTecladoCodigo::Pulsa(int Index) {
    SonidoClick();
    if (lblError_) lblError_->hide();
    return Agrega(Index);
}

void KTecladoCodigo::Rechaza(const QString& texto) {
    if (lblError_) {
        lblError_->setText(texto);
        lblError_->show();
    }
    Vacia();
}
