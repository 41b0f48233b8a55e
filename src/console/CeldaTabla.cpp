/*
 * Paints a grid's cells one at a time through its current cell, which the formatting takes as its
 * target.
 */
#include "console/CeldaTabla.h"

#include <QFont>
#include <QTableWidget>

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
