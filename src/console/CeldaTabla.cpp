#include "console/CeldaTabla.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QTableWidget>
#include <algorithm>

#include "common/ui/Letras.h"
#include "common/util/Colores.h"

void FormatoCeldaActual(QTableWidget* rejilla, std::uint32_t ColorTexto, std::uint32_t ColorFondo,
                        const QString& Fuente, std::int16_t Tamano, bool Negrita, std::int32_t Alineacion) {
    const int fila = rejilla->currentRow();
    const int columna = rejilla->currentColumn();
    // With no current cell the row or the column is -1, and nothing is painted.
    if (fila < 0 || columna < 0) return;
    QTableWidgetItem* celda = rejilla->item(fila, columna);
    if (!celda) {
        celda = new QTableWidgetItem();
        // The grid owns the item from here on and deletes it.
        rejilla->setItem(fila, columna, celda);
    }
    celda->setForeground(QColorDe(ColorTexto));
    celda->setBackground(QColorDe(ColorFondo));
    QFont f = rejilla->font();
    if (!Fuente.isEmpty()) f.setFamily(Fuente);
    if (Tamano > 0) f.setPointSize(Tamano);
    f.setBold(Negrita);
    celda->setFont(f);
    celda->setTextAlignment(Alineacion == kCeldaCentro ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void PonCeldaTabla(QTableWidget* rejilla, int Fila, int Columna, const QString& Texto, std::uint32_t ColorTexto,
                   std::uint32_t ColorFondo, const QString& Fuente, std::int16_t Tamano, bool Negrita,
                   std::int32_t Alineacion) {
    // Must come before the formatting, which has no position of its own and also makes the item
    // the text needs.
    rejilla->setCurrentCell(Fila, Columna, QItemSelectionModel::NoUpdate);
    FormatoCeldaActual(rejilla, ColorTexto, ColorFondo, Fuente, Tamano, Negrita, Alineacion);
    // Null when the position lies outside the grid.
    if (QTableWidgetItem* celda = rejilla->item(Fila, Columna)) celda->setText(Texto);
}

void AjustaLetrasTabla(QTableWidget* t) {
    const int alto = t->rowCount() > 1 ? t->rowHeight(0) : t->height();
    QList<int> columnas;
    for (int c = 0; c < t->columnCount(); ++c)
        if (!t->isColumnHidden(c) && t->columnWidth(c) > 0) columnas << c;
    if (columnas.isEmpty()) return;
    // What each shown column needs at these letters; empty when a caption is taller than its row.
    auto necesita = [&](double puntos, int estrecho) {
        QList<double> anchos;
        for (int c : columnas) {
            double ancho = 2 * kMargenCeldaTabla;
            for (int f = 0; f < t->rowCount(); ++f) {
                const QTableWidgetItem* celda = t->item(f, c);
                if (!celda || celda->text().isEmpty()) continue;
                QFont l = celda->font();
                l.setPointSizeF(puntos);
                l.setStretch(estrecho);
                const QFontMetricsF m(l);
                if (m.height() > alto - 2) return QList<double>();
                ancho = std::max(ancho, m.horizontalAdvance(celda->text()) + 2 * kMargenCeldaTabla + 1);
            }
            anchos << ancho;
        }
        return anchos;
    };
    const double total = t->width();
    auto caben = [&](const QList<double>& anchos) {
        double suma = 0;
        for (double a : anchos) suma += a;
        return !anchos.isEmpty() && suma <= total;
    };
    // Smaller letters first; at the floor, narrower ones.
    QList<QPair<double, int>> pruebas;
    for (double p = 4 * alto / 3.0; p >= kPuntosMinimosTabla; p -= 0.5) pruebas.append({p, QFont::Unstretched});
    for (int e : kEstrechamientos) pruebas.append({kPuntosMinimosTabla, e});
    double puntos = kPuntosMinimosTabla;
    int estrecho = kEstrechoMinimo;
    QList<double> anchos;
    for (const auto& [p, e] : pruebas) {
        anchos = necesita(p, e);
        if (caben(anchos)) {
            puntos = p;
            estrecho = e;
            break;
        }
        anchos.clear();
    }
    if (anchos.isEmpty()) anchos = necesita(puntos, estrecho);
    if (anchos.isEmpty()) anchos = QList<double>(columnas.size(), 1.0);
    // The room left over is shared out equally, or what is missing taken from each in proportion.
    double suma = 0;
    for (double a : anchos) suma += a;
    const double sobra = (total - suma) / anchos.size();
    int usado = 0;
    for (qsizetype i = 0; i < columnas.size(); ++i) {
        const int ancho =
            i + 1 == columnas.size()
                ? static_cast<int>(total) - usado
                : static_cast<int>(suma <= total ? anchos[i] + sobra : anchos[i] * total / suma);
        t->setColumnWidth(columnas[i], ancho);
        usado += ancho;
    }
    auto letra = [&](QFont l) {
        l.setPointSizeF(puntos);
        l.setStretch(estrecho);
        return l;
    };
    for (int f = 0; f < t->rowCount(); ++f)
        for (int c = 0; c < t->columnCount(); ++c)
            if (QTableWidgetItem* celda = t->item(f, c)) celda->setFont(letra(celda->font()));
    t->setFont(letra(t->font()));
}
