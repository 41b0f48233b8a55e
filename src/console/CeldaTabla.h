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

// The letters of every cell as large as the rows allow while every caption fits whole, down to a
// floor still read from the operator's place, then narrower (common/ui/Letras.h); each shown column
// as wide as its captions need, the room left over shared out equally, so the grid keeps its width.
inline constexpr double kPuntosMinimosTabla = 7.0;
// Room the view leaves on each side of a cell's text.
inline constexpr int kMargenCeldaTabla = 3;
void AjustaLetrasTabla(QTableWidget* rejilla);
