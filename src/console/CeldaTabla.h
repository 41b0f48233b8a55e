#pragma once
// Writing and formatting one cell of a grid, the way the console's grids paint their cells: the
// cell becomes the grid's current cell, takes its colours, font and alignment, then its text.
#include <QString>
#include <cstdint>

class QTableWidget;

// Alignments: left and vertically centred, or centred.
inline constexpr std::int32_t kCeldaIzquierda = 1;
inline constexpr std::int32_t kCeldaCentro = 4;

// Formats the grid's current cell (made when missing). An empty font name and a size below 1 keep
// the grid's own.
void FormatoCeldaActual(QTableWidget* rejilla, std::uint32_t ColorTexto, std::uint32_t ColorFondo,
                        const QString& Fuente, std::int16_t Tamano, bool Negrita, std::int32_t Alineacion);

// Makes (Fila, Columna) the current cell without selecting it, formats it and writes the text.
void PonCeldaTabla(QTableWidget* rejilla, int Fila, int Columna, const QString& Texto, std::uint32_t ColorTexto,
                   std::uint32_t ColorFondo, const QString& Fuente, std::int16_t Tamano, bool Negrita,
                   std::int32_t Alineacion);
