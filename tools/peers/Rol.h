#pragma once
// The roles of vastel-peers. Each role lives in a source file of its own and registers itself with a
// static RegistroRol, so adding a role means adding a file:
//
//   namespace {
//   const RegistroRol registro({"timing", "the timing program", AgregarOpciones,
//                               [] { return std::make_unique<RolCronometraje>(); }});
//   }
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Rol : public QObject {
public:
    using QObject::QObject;
    // Starts the role from the parsed options; false (with the reason on standard error) ends the
    // program.
    virtual bool Iniciar(const QCommandLineParser& opciones) = 0;
};

struct DefinicionRol {
    QString nombre;                                     // first argument of vastel-peers
    QString descripcion;                                // for the list of roles
    std::function<void(QCommandLineParser&)> opciones;  // the role's own options; may be empty
    std::function<std::unique_ptr<Rol>()> crear;
};

// Every registered role, in the order of registration.
const std::vector<DefinicionRol>& RolesRegistrados();
const DefinicionRol* BuscarRol(const QString& nombre);

struct RegistroRol {
    explicit RegistroRol(DefinicionRol definicion);
};

// Options every role takes, added by main: the hub address and the computer-name part of the
// client name.
inline const QString kOpcionHub = QStringLiteral("hub");
inline const QString kOpcionNombre = QStringLiteral("name");

// One line on standard error, "vastel-peers NAME: text".
void Anotar(const QString& quien, const QString& texto);
