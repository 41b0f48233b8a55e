/*
 * Finds the test server's settings and runs SQL on it over one client session, opened by the first
 * statement that needs it and then reused. crear() comes first, since it makes the schema and
 * selects it for the statements that follow. Text is converted to Windows-1252 on the way out and
 * back on the way in. Failures come back as false or an empty result, with the reason in error_.
 */
#include "BaseDatosPrueba.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include "common/util/Texto1252.h"

ServidorPrueba LeerServidorPrueba() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The file is read only when the port is not in the environment, and its entries then replace
    // variables of the same name. With neither source the port is 0 and valido() is false.
    if (!env.contains(u"VASTEL_TEST_DB_PORT"_qs)) {
        QFile f(env.value(u"VASTEL_TEST_RUN"_qs) + u"/db.env"_qs);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& linea : f.readAll().split('\n')) {
                // Cuts at the first "=", so "A=b=c" gives A the value "b=c"; blank lines and lines
                // without a name are skipped.
                const qsizetype i = linea.indexOf('=');
                if (i > 0) env.insert(QString::fromUtf8(linea.left(i)), QString::fromUtf8(linea.mid(i + 1)));
            }
        }
    }
    ServidorPrueba s;
    s.host = env.value(u"VASTEL_TEST_DB_HOST"_qs, u"127.0.0.1"_qs);
    s.puerto = env.value(u"VASTEL_TEST_DB_PORT"_qs).toInt();
    s.usuario = env.value(u"VASTEL_TEST_DB_USER"_qs);
    s.clave = env.value(u"VASTEL_TEST_DB_PASSWORD"_qs);
    s.socket = env.value(u"VASTEL_TEST_DB_SOCKET"_qs);
    return s;
}

namespace {
MYSQL* my(void* p) { return static_cast<MYSQL*>(p); }
}  // namespace

BaseDatosPrueba::BaseDatosPrueba(const QString& prefijo) : servidor_(LeerServidorPrueba()) {
    // The process id and a random number keep test programs running at the same time out of each
    // other's schemas.
    nombre_ = u"t_%1_%2_%3"_qs.arg(prefijo)
                  .arg(QCoreApplication::applicationPid())
                  .arg(QRandomGenerator::global()->bounded(1000000));
}

BaseDatosPrueba::~BaseDatosPrueba() {
    if (creada_) ejecutar(u"DROP DATABASE IF EXISTS `%1`"_qs.arg(nombre_));
    if (mysql_) mysql_close(my(mysql_));
}

void* BaseDatosPrueba::conexion() {
    if (mysql_) return mysql_;
    if (!servidor_.valido()) {
        error_ = u"no test database server (run the tests through ctest)"_qs;
        return nullptr;
    }
    MYSQL* m = mysql_init(nullptr);
    // MySQL's latin1 is Windows-1252, matching A1252 and De1252.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    if (!mysql_real_connect(m, servidor_.host.toUtf8().constData(), servidor_.usuario.toUtf8().constData(),
                            servidor_.clave.toUtf8().constData(), nullptr,
                            static_cast<unsigned>(servidor_.puerto), nullptr, CLIENT_MULTI_STATEMENTS)) {
        // The message belongs to the handle, so it is copied before mysql_close frees it.
        error_ = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        return nullptr;
    }
    mysql_ = m;
    return mysql_;
}

bool BaseDatosPrueba::crear() {
    if (!ejecutar(u"CREATE DATABASE `%1` CHARACTER SET latin1 COLLATE latin1_spanish_ci"_qs.arg(nombre_)))
        return false;
    // Set before USE, so the destructor drops the schema even if selecting it fails.
    creada_ = true;
    return ejecutar(u"USE `%1`"_qs.arg(nombre_));
}

bool BaseDatosPrueba::reconectar() {
    if (mysql_) mysql_close(my(mysql_));
    mysql_ = nullptr;
    if (!conexion()) return false;
    // A new session has no schema selected, so USE has to be repeated.
    return !creada_ || ejecutar(u"USE `%1`"_qs.arg(nombre_));
}

bool BaseDatosPrueba::ejecutar(const QString& sql) {
    MYSQL* m = my(conexion());
    if (!m) return false;
    const QByteArray b = A1252(sql);
    bool ok = mysql_real_query(m, b.constData(), static_cast<unsigned long>(b.size())) == 0;
    // Drain every result of a multi-statement text so the connection stays usable.
    for (;;) {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
        // Gives 0 when another result follows, -1 at the end and a positive number when a later
        // statement failed. "DELETE ...; INSERT ..." goes round twice: 0, then -1.
        const int mas = mysql_next_result(m);
        if (mas > 0) ok = false;
        if (mas != 0) break;
    }
    if (!ok || mysql_errno(m)) {
        error_ = QString::fromUtf8(mysql_error(m));
        return false;
    }
    return true;
}

bool BaseDatosPrueba::cargar(const QString& ruta) {
    QFile f(qEnvironmentVariable("VASTEL_SOURCE_DIR") + u'/' + ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = u"cannot read "_qs + f.fileName();
        return false;
    }
    // The SQL files of the tree are UTF-8; the connection speaks Windows-1252.
    return ejecutar(QString::fromUtf8(f.readAll()));
}

QStringList BaseDatosPrueba::consultar(const QString& sql) {
    QStringList filas;
    MYSQL* m = my(conexion());
    if (!m) return filas;
    const QByteArray b = A1252(sql);
    if (mysql_real_query(m, b.constData(), static_cast<unsigned long>(b.size())) != 0) {
        error_ = QString::fromUtf8(mysql_error(m));
        return filas;
    }
    if (MYSQL_RES* r = mysql_store_result(m)) {
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            const unsigned long* largos = mysql_fetch_lengths(r);
            // The length comes from the server, so a value with zero bytes inside is not cut
            // short.
            filas << (row[0] ? De1252(row[0], static_cast<qsizetype>(largos[0])) : u"\\N"_qs);
        }
        mysql_free_result(r);
    }
    // Only the first result is returned; the others are discarded so that the session accepts the
    // next statement.
    while (mysql_next_result(m) == 0) {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    }
    return filas;
}

QString BaseDatosPrueba::valor(const QString& sql) {
    const QStringList f = consultar(sql);
    return f.isEmpty() ? QString() : f.first();
}
