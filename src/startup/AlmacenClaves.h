#pragma once
// Where the console keeps a saved password: the desktop's secret store (the Secret Service, through
// QtKeychain), entry "<section>/password" of the service "Vastel". Without a secret store it is kept
// scrambled, as older versions kept it, under key "password" of the section in the user-only
// connection settings file. A scrambled value left there by an older version still reads back, and
// moves to the secret store at the next save.
#include <QSettings>
#include <QString>
#include <memory>

// The per-user settings store of the connection values (organisation and application "Vastel").
std::unique_ptr<QSettings> AjustesConexion();

// The saved password of the section, "" when none is saved.
QString LeerClaveGuardada(const QString& seccion);
// Saves it ("" forgets it). False when it could be kept nowhere.
bool GuardarClave(const QString& seccion, const QString& clave);

// The scrambled form of the settings file: the password's characters reversed, then Encriptar
// forwards; and back.
QString ClaveCifrada(const QString& clave);
QString ClaveDescifrada(const QString& texto);

// The section of the master database account's password.
inline constexpr char16_t kSeccionMaestro[] = u"Maestro";
