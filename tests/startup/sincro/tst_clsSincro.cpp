// The structure copy against a real master server (the "maestro" fixture, schema brenquil loaded
// from data/master.sql by each test) into a schema of the test's own on the database fixture.
#include <QtTest>

#include "BaseDatosPrueba.h"
#include "MaestroPrueba.h"
#include "common/db/clsDB.h"
#include "startup/clsSincro.h"

namespace {
// Everything the copy must reproduce of a column, one text per column in table order.
QStringList Columnas(BaseDatosPrueba& bd, const QString& esquema, const QString& tabla) {
    return bd.consultar(
        u"SELECT CONCAT_WS('|', column_name, column_type, is_nullable, "
        "IFNULL(column_default, '<ninguno>'), IFNULL(collation_name, '-'), column_comment, extra) "
        "FROM information_schema.columns WHERE table_schema='%1' AND table_name='%2' "
        "ORDER BY ordinal_position"_qs.arg(esquema, tabla));
}

QStringList Indices(BaseDatosPrueba& bd, const QString& esquema, const QString& tabla) {
    return bd.consultar(
        u"SELECT CONCAT_WS('|', index_name, seq_in_index, column_name, non_unique) "
        "FROM information_schema.statistics WHERE table_schema='%1' AND table_name='%2' "
        "ORDER BY index_name, seq_in_index"_qs.arg(esquema, tabla));
}

QStringList TablasBase(BaseDatosPrueba& bd, const QString& esquema) {
    return bd.consultar(
        u"SELECT table_name FROM information_schema.tables WHERE table_schema='%1' "
        "AND table_type='BASE TABLE' ORDER BY table_name"_qs.arg(esquema));
}
}  // namespace

class tst_clsSincro : public QObject {
    Q_OBJECT

    MaestroPrueba maestro_;
    std::unique_ptr<BaseDatosPrueba> master_;
    std::unique_ptr<BaseDatosPrueba> local_;
    std::shared_ptr<ConexionMySQL> cnLocal_;
    std::unique_ptr<clsDB> objDB_;
    QStringList eventos_;

    void Sincronizar(const QString& usuario, const QString& clave, const QString& servidor = QString()) {
        const ServidorPrueba& s = local_->servidor();
        clsSincro sincro(*objDB_, DatosLocales{s.servidor(), s.usuario, s.clave, local_->nombre()},
                         CuentaMaestro{servidor.isEmpty() ? maestro_.servidor() : servidor, usuario, clave});
        sincro.SincroInit = [this](QString& app, QString& version) {
            eventos_ << u"init"_qs;
            app = u"vastel"_qs;
            version = u"version_vastel"_qs;
        };
        sincro.SincroTabla = [this](QString& t) { eventos_ << u"tabla "_qs + t; };
        sincro.SincroVista = [this](QString& v) { eventos_ << u"vista "_qs + v; };
        // What a handler does to the text is not what runs.
        sincro.SincroEjecutar = [this](QString& sql) {
            eventos_ << u"comando"_qs;
            sql = u"DROP TABLE averias"_qs;
        };
        eventos_.clear();
        sincro.SincronizarEstructura();
    }
    void Sincronizar() { Sincronizar(u"copia"_qs, maestro_.copia); }

    QString Marca(const QString& nombre) {
        return local_->valor(
            u"SELECT valor FROM valores_cajas WHERE caja_id=0 AND campo='%1'"_qs.arg(nombre));
    }
    QStringList EventosDe(const QString& prefijo) const {
        QStringList r;
        for (const QString& e : eventos_)
            if (e.startsWith(prefijo)) r << e.mid(prefijo.size());
        return r;
    }

    // Check times have whole seconds: a change is seen only in a second after the last copy's.
    void EsperarOtroSegundo() {
        const QString marca = Marca(u"ultima_sincro_modulo_vastel"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(master_->valor(u"SELECT NOW()"_qs) > marca, 3000);
    }

    // Restores the copy account however the test ends.
    struct CuentaRestaurada {
        BaseDatosPrueba& master;
        ~CuentaRestaurada() {
            master.ejecutar(u"ALTER USER 'copia'@'127.0.0.1' ACCOUNT UNLOCK WITH MAX_USER_CONNECTIONS 0"_qs);
        }
    };

private Q_SLOTS:
    void init() {
        maestro_ = LeerMaestro();
        QVERIFY2(!maestro_.puerto.isEmpty(), "no master server (run the tests through ctest)");
        master_ = ClienteMaestro(maestro_);
        QVERIFY2(CargarMaestro(*master_), qPrintable(master_->error()));
        local_ = std::make_unique<BaseDatosPrueba>(u"sincro"_qs);
        QVERIFY2(local_->crear(), qPrintable(local_->error()));
        cnLocal_ = std::make_shared<ConexionMySQL>();
        const ServidorPrueba& s = local_->servidor();
        QVERIFY(cnLocal_->Abrir(s.servidor(), s.usuario, s.clave, local_->nombre()));
        objDB_ = std::make_unique<clsDB>();
        objDB_->SetCon(cnLocal_);
    }
    void cleanup() {
        objDB_.reset();
        cnLocal_.reset();
        local_.reset();
        master_.reset();
    }

    // An empty local database gets every table, column, key and view the master lists for the
    // program, and the master's commands.
    void primeraVezCopiaTodo() {
        Sincronizar();
        const QString bd = local_->nombre();
        const QStringList listadas = master_->consultar(
            u"SELECT i.table_name FROM information_schema.tables i JOIN brenquil._def_tablas d "
            "ON d.tabla = i.table_name WHERE i.table_schema='brenquil' AND "
            "i.table_type='BASE TABLE' AND (d.programa='*' OR d.programa LIKE '%vastel%') "
            "ORDER BY i.table_name"_qs);
        QVERIFY(listadas.size() > 30);
        QCOMPARE(TablasBase(*local_, bd), listadas);
        QVERIFY(!listadas.contains(u"_def_tablas"_qs) && !listadas.contains(u"_def_comandos"_qs));

        for (const QString& t : listadas) {
            QCOMPARE(Columnas(*local_, bd, t), Columnas(*master_, u"brenquil"_qs, t));
            QStringList esperados = {u"PRIMARY|1|id|0"_qs};
            for (const QString& c : master_->consultar(
                     u"SELECT CONCAT(column_name, IF(column_key='UNI', '|0', '|1')) FROM "
                     u"information_schema.columns "
                     "WHERE table_schema='brenquil' AND table_name='%1' AND column_key IN ('MUL', 'UNI')"_qs
                         .arg(t))) {
                const QStringList p = c.split(u'|');
                esperados << p[0] + u"|1|"_qs + p[0] + u'|' + p[1];
            }
            esperados.sort();
            QStringList locales = Indices(*local_, bd, t);
            locales.sort();
            QCOMPARE(locales, esperados);
        }

        // The view reads the local tables, not the master's.
        QCOMPARE(local_->valor(u"SELECT COUNT(*) FROM karts_resumen"_qs), u"0"_qs);
        const QString vista = local_->valor(
            u"SELECT view_definition FROM information_schema.views WHERE table_schema='%1'"_qs.arg(bd));
        QVERIFY(vista.contains(u'`' + bd + u"`.`karts`"_qs));
        QVERIFY(!vista.contains(u"brenquil"_qs));

        // The commands ran as the master holds them, whatever the handler did to the text.
        QCOMPARE(local_->valor(u"SELECT valor FROM valores WHERE campo='basededatos'"_qs), u"brenquil"_qs);
        QCOMPARE(local_->valor(u"SELECT COUNT(*) FROM averias"_qs), u"14"_qs);
        QCOMPARE(EventosDe(u"comando"_qs).size(),
                 master_->valor(u"SELECT COUNT(*) FROM brenquil._def_comandos"_qs).toInt());

        QCOMPARE(eventos_.first(), u"init"_qs);
        QCOMPARE(EventosDe(u"tabla "_qs), listadas);
        QCOMPARE(EventosDe(u"vista "_qs), QStringList{u"karts_resumen"_qs});
        const QString ultimo = master_->valor(
            u"SELECT MAX(check_time) FROM information_schema.tables WHERE table_schema='brenquil'"_qs);
        QCOMPARE(Marca(u"ultima_sincro_modulo_vastel"_qs), ultimo);
        QCOMPARE(Marca(u"ultima_sincro_tabla_valores_cajas"_qs),
                 master_->valor(u"SELECT check_time FROM information_schema.tables WHERE "
                                "table_schema='brenquil' AND table_name='valores_cajas'"_qs));
    }

    // An unchanged master costs one connection and one query, and raises nothing but the start.
    void sinCambiosUnaConsulta() {
        Sincronizar();
        // Only this test's schema: other tests create and drop theirs on the same server meanwhile.
        const QString contarTablas =
            u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='%1'"_qs.arg(local_->nombre());
        const QString tablas = local_->valor(contarTablas);
        auto estado = [this](const QString& v) {
            return master_
                ->valor(
                    u"SELECT VARIABLE_VALUE FROM information_schema.global_status "
                    "WHERE VARIABLE_NAME='%1'"_qs.arg(v))
                .toLongLong();
        };
        const qint64 conexiones = estado(u"CONNECTIONS"_qs);
        const qint64 consultas = estado(u"COM_SELECT"_qs);
        Sincronizar();
        // The two status reads are selects of their own.
        QCOMPARE(estado(u"COM_SELECT"_qs) - consultas, 1 + 1);
        QCOMPARE(estado(u"CONNECTIONS"_qs) - conexiones, 1);
        QCOMPARE(eventos_, QStringList{u"init"_qs});
        QCOMPARE(local_->valor(contarTablas), tablas);
    }

    // A column changed on the master is redefined locally (the ADD fails, the MODIFY follows), a new
    // one is added in the master's place, and only the changed table is redone.
    void columnaCambiadaSeRedefine() {
        // A database that has its settings tables keeps every table's mark from the first copy on.
        QVERIFY(local_->cargar(u"data/track.sql"_qs));
        Sincronizar();
        EsperarOtroSegundo();
        QVERIFY(master_->ejecutar(
            u"ALTER TABLE brenquil.karts MODIFY `nota` VARCHAR(300) NOT NULL DEFAULT 'it''s \\\\ ok' "
            "COMMENT 'nota del taller', ADD `casco` VARCHAR(20) NULL DEFAULT NULL AFTER `numero`, "
            "ADD `revisado` DATETIME NULL DEFAULT current_timestamp() AFTER `nota`; "
            "CHECK TABLE brenquil.karts"_qs));
        Sincronizar();
        QCOMPARE(EventosDe(u"tabla "_qs), QStringList{u"karts"_qs});
        const QStringList columnas = Columnas(*local_, local_->nombre(), u"karts"_qs);
        QCOMPARE(columnas, Columnas(*master_, u"brenquil"_qs, u"karts"_qs));
        QVERIFY(columnas.join(u'\n').contains(
            u"nota|varchar(300)|NO|'it''s \\\\ ok'|latin1_spanish_ci|nota del taller"_qs));
        QCOMPARE(local_->valor(u"SELECT COLUMN_NAME FROM information_schema.columns WHERE table_schema='%1' "
                               "AND table_name='karts' AND ordinal_position=3"_qs.arg(local_->nombre())),
                 u"casco"_qs);
    }

    // The master link breaks (and stays broken) while one table's columns are read: that table
    // keeps its old mark and the module mark is not stored, so the next start brings the column.
    void enlaceRotoEnUnaTabla() {
        QVERIFY(local_->cargar(u"data/track.sql"_qs));
        Sincronizar();
        const QString marcaKarts = Marca(u"ultima_sincro_tabla_karts"_qs);
        QVERIFY(!marcaKarts.isEmpty());
        EsperarOtroSegundo();
        QVERIFY(master_->ejecutar(
            u"ALTER TABLE brenquil.karts ADD `casco` VARCHAR(20) NULL AFTER `numero`; "
            "ALTER TABLE brenquil.averias ADD `coste` INT NULL; "
            "CHECK TABLE brenquil.karts, brenquil.averias"_qs));
        const QString ultimo = master_->valor(
            u"SELECT MAX(check_time) FROM information_schema.tables WHERE table_schema='brenquil'"_qs);

        const CuentaRestaurada restaurar{*master_};
        // Right before the table's columns are asked for: the account is shut out and its link cut.
        objDB_->TiempoSQL = [this](const QString&, qint32, qint32, const QString& sql, const QString&) {
            if (!sql.startsWith(u"ALTER TABLE `karts` CONVERT"_qs)) return;
            master_->ejecutar(u"ALTER USER 'copia'@'127.0.0.1' ACCOUNT LOCK"_qs);
            for (const QString& id :
                 master_->consultar(u"SELECT id FROM information_schema.processlist WHERE user='copia'"_qs))
                master_->ejecutar(u"KILL "_qs + id);
        };
        Sincronizar();
        objDB_->TiempoSQL = nullptr;
        QCOMPARE(EventosDe(u"tabla "_qs), (QStringList{u"averias"_qs, u"karts"_qs}));
        QVERIFY(Marca(u"ultima_sincro_tabla_averias"_qs) > marcaKarts);  // finished before the break
        QCOMPARE(Marca(u"ultima_sincro_tabla_karts"_qs), marcaKarts);
        QVERIFY(Marca(u"ultima_sincro_modulo_vastel"_qs) != ultimo);

        QVERIFY(master_->ejecutar(u"ALTER USER 'copia'@'127.0.0.1' ACCOUNT UNLOCK"_qs));
        Sincronizar();
        QCOMPARE(EventosDe(u"tabla "_qs), QStringList{u"karts"_qs});
        QCOMPARE(Columnas(*local_, local_->nombre(), u"karts"_qs), Columnas(*master_, u"brenquil"_qs, u"karts"_qs));
        QCOMPARE(Marca(u"ultima_sincro_modulo_vastel"_qs), ultimo);
    }

    // The master cannot say which tables are the program's (its program tests fail): nothing is
    // marked done, and the next start copies every table.
    void pruebaDeProgramaFallida() {
        const CuentaRestaurada restaurar{*master_};
        // The run's own link is the one connection the account may hold: every program test is refused.
        QVERIFY(master_->ejecutar(u"ALTER USER 'copia'@'127.0.0.1' WITH MAX_USER_CONNECTIONS 1"_qs));
        Sincronizar();
        QCOMPARE(EventosDe(u"tabla "_qs), QStringList());
        QCOMPARE(Marca(u"ultima_sincro_modulo_vastel"_qs), QString());

        QVERIFY(master_->ejecutar(u"ALTER USER 'copia'@'127.0.0.1' WITH MAX_USER_CONNECTIONS 0"_qs));
        Sincronizar();
        QVERIFY(TablasBase(*local_, local_->nombre()).size() > 30);
        QVERIFY(!Marca(u"ultima_sincro_modulo_vastel"_qs).isEmpty());
    }

    // The master's own copy (identity "brenquil main") is never touched.
    void copiaMaestraIntacta() {
        QVERIFY(local_->cargar(u"data/master.sql"_qs));
        QVERIFY(local_->ejecutar(u"ALTER TABLE karts DROP COLUMN nota"_qs));
        const QStringList antes = Columnas(*local_, local_->nombre(), u"karts"_qs);
        Sincronizar();
        QVERIFY(eventos_.isEmpty());
        QCOMPARE(Columnas(*local_, local_->nombre(), u"karts"_qs), antes);
        QCOMPARE(Marca(u"ultima_sincro_modulo_vastel"_qs), QString());
    }

    // Whatever stops the copy leaves the local database as it was and stores no mark.
    void maestroInutilSeDetiene_data() {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("caso");
        QTest::newRow("cuenta sin permisos") << u"ajeno"_qs << u""_qs;
        QTest::newRow("clave errónea") << u"copia"_qs << u"clave"_qs;
        QTest::newRow("servidor caído") << u"copia"_qs << u"puerto"_qs;
        QTest::newRow("sin check_time") << u"copia"_qs << u"check"_qs;
    }
    void maestroInutilSeDetiene() {
        QFETCH(QString, usuario);
        QFETCH(QString, caso);
        if (caso == u"check") QVERIFY(CargarMaestro(*master_, false));
        const QString clave = usuario == u"ajeno" ? maestro_.ajeno
                              : caso == u"clave"  ? u"mala"_qs
                                                  : maestro_.copia;
        // A port nobody listens on: this server's own, once it is closed, is too racy; port 1 is never ours.
        Sincronizar(usuario, clave, caso == u"puerto" ? u"127.0.0.1:1"_qs : QString());
        QCOMPARE(eventos_, QStringList{u"init"_qs});
        QCOMPARE(TablasBase(*local_, local_->nombre()), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_clsSincro)
#include "tst_clsSincro.moc"
