#pragma once
// The run log: one text file per run, a header line, then one line per message, each written
// with its own open-append-close so the file is complete on disk at any moment.
#include <QString>
#include <memory>

class clsArchivo {
public:
    // Keeps both texts and forgets the file, so the next line starts one. "" as folder: no log.
    void Abrir(const QString& Directorio, const QString& NombrePC);
    // One line: the local date and time, " - ", the message, CR LF, in Windows-1252.
    void Escribe(const QString& strMensaje);

    const QString& Directorio() const { return directorio_; }
    const QString& NombrePC() const { return nombrePC_; }
    // "" until the first line chose it.
    const QString& NombreArchivo() const { return archivo_; }

private:
    void Crear();
    void Anadir(const QString& strMensaje);

    QString directorio_;
    QString nombrePC_;
    QString archivo_;
};

// The program's run log; absent until the database session opened it, and after the exit.
extern std::unique_ptr<clsArchivo> objArchivo;
