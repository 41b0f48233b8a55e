// The suite's SQL files on the real server: they load into schemas of any name, the master and a
// track database share one structure, the master's lists match it, and the demo fills what the
// console reads.
#include <QtTest>

#include <memory>

#include "BaseDatosPrueba.h"

namespace {

// Cargar takes these in list order. The demo comes after one of the two structure files in every
// list below, since it only has tables to fill once they exist.
const QString kMaestro = u"data/master.sql"_qs;
const QString kPista = u"data/track.sql"_qs;
const QString kDemo = u"data/demo.sql"_qs;

// Tables whose key is a name rather than a counter.
const QStringList kClavesDeTexto = {u"idiomas"_qs, u"textos_speak"_qs};

// Creates one schema from the prefix and runs the files into it in the order given. The first
// failure stops the rest, logs which file and why, and returns null, so a half-loaded schema never
// reaches a test. The caller owns the result and has to check it for null.
std::unique_ptr<BaseDatosPrueba> Cargar(const QString& prefijo, const QStringList& archivos) {
    auto bd = std::make_unique<BaseDatosPrueba>(prefijo);
    if (!bd->crear()) {
        qWarning("%s: %s", qPrintable(prefijo), qPrintable(bd->error()));
        return nullptr;
    }
    for (const QString& a : archivos) {
        if (!bd->cargar(a)) {
            qWarning("%s: %s: %s", qPrintable(prefijo), qPrintable(a), qPrintable(bd->error()));
            return nullptr;
        }
    }
    return bd;
}

// Builds an SQL string literal by doubling each single quote, so a'b becomes 'a''b'. The inner
// QString(texto) is a copy, needed because replace() edits in place and the argument is const.
QString Literal(const QString& texto) {
    return u'\'' + QString(texto).replace(u'\'', u"''"_qs) + u'\'';
}

// The suite's base tables of a schema, without the master's own lists.
QStringList TablasDelSuite(BaseDatosPrueba& bd) {
    // The doubled backslash reaches the server as \_, which LIKE reads as a real underscore; a
    // bare _ would match any character. The BASE TABLE condition leaves views out, and the fixed
    // order lets two results be compared as lists. The closing % is not followed by a digit, so
    // arg() leaves it alone and fills only %1.
    return bd.consultar(
        u"SELECT table_name FROM information_schema.tables WHERE table_schema=%1 "
        "AND table_type='BASE TABLE' AND table_name NOT LIKE '\\_def\\_%' ORDER BY table_name"_qs.arg(
            Literal(bd.nombre())));
}

// Gives one "table=count" entry per table, such as "cajas=2", in name order. Because the name is
// part of the entry, a table added or dropped shows up in a comparison as well as a changed count.
// COUNT(*) is used because the row figures in information_schema are only estimates for InnoDB.
QStringList Recuentos(BaseDatosPrueba& bd) {
    QStringList r;
    for (const QString& t : TablasDelSuite(bd))
        r << t + u'=' + bd.valor(u"SELECT COUNT(*) FROM `%1`"_qs.arg(t));
    return r;
}

}  // namespace

// The four schemas are loaded once and shared by the tests, which only run SELECTs on them, so the
// tests do not depend on their order. A test that has to change data loads a schema of its own, as
// comandosRepetibles does.
class tst_datos : public QObject {
    Q_OBJECT
    std::unique_ptr<BaseDatosPrueba> maestro_, pista_, demo_, maestroDemo_;

    // Turns the schema name in a data row into its database; the names are the prefixes used in
    // initTestCase. Anything other than the first three falls through to the master with the demo,
    // so a mistyped name in a row would test that one. The pointer stays owned by the member.
    BaseDatosPrueba* Esquema(const QString& cual) {
        if (cual == u"maestro") return maestro_.get();
        if (cual == u"pista") return pista_.get();
        if (cual == u"demo") return demo_.get();
        return maestroDemo_.get();
    }

private Q_SLOTS:
    void initTestCase() {
        maestro_ = Cargar(u"maestro"_qs, {kMaestro});
        pista_ = Cargar(u"pista"_qs, {kPista});
        demo_ = Cargar(u"demo"_qs, {kPista, kDemo});
        maestroDemo_ = Cargar(u"mdemo"_qs, {kMaestro, kDemo});
        // Qt Test runs no test function once initTestCase has failed, which is why the tests below
        // use these pointers without checking them.
        QVERIFY(maestro_ && pista_ && demo_ && maestroDemo_);
    }

    // The demo rows expect the same identity as the structure file beneath them, so demo.sql must
    // leave the basededatos setting as it finds it.
    void identidad_data() {
        QTest::addColumn<QString>("esquema");
        QTest::addColumn<QString>("identidad");
        QTest::newRow("master.sql") << u"maestro"_qs << u"brenquil main"_qs;
        QTest::newRow("track.sql") << u"pista"_qs << u"brenquil"_qs;
        QTest::newRow("track.sql + demo.sql") << u"demo"_qs << u"brenquil"_qs;
        QTest::newRow("master.sql + demo.sql") << u"mdemo"_qs << u"brenquil main"_qs;
    }
    void identidad() {
        QFETCH(QString, esquema);
        QFETCH(QString, identidad);
        const QStringList filas =
            Esquema(esquema)->consultar(u"SELECT valor FROM valores WHERE campo='basededatos'"_qs);
        // Comparing the whole list, not a single value, also fails when the setting is missing or
        // present twice.
        QCOMPARE(filas, QStringList{identidad});
    }

    // Every table is keyed by `id` alone, counted by the server unless it is a name; texts are
    // latin1 throughout.
    void claves_data() {
        QTest::addColumn<QString>("esquema");
        QTest::newRow("master.sql") << u"maestro"_qs;
        QTest::newRow("track.sql") << u"pista"_qs;
    }
    void claves() {
        QFETCH(QString, esquema);
        BaseDatosPrueba& bd = *Esquema(esquema);
        const QString s = Literal(bd.nombre());
        // Unlike TablasDelSuite, this keeps the _def_ tables, so the key and character set rules
        // bind the master's own lists too.
        const QStringList tablas = bd.consultar(
            u"SELECT table_name FROM information_schema.tables "
            "WHERE table_schema=%1 AND table_type='BASE TABLE'"_qs.arg(s));
        // Without a floor, an empty schema would pass the loop below without checking anything.
        QVERIFY(tablas.size() > 30);
        for (const QString& t : tablas) {
            // GROUP_CONCAT joins the key's columns into one string, so a composite key reads like
            // "id,campo" and fails the comparison with "id".
            const QString clave = bd.valor(
                u"SELECT GROUP_CONCAT(column_name) FROM information_schema.key_column_usage WHERE "
                "table_schema=%1 AND table_name=%2 AND constraint_name='PRIMARY'"_qs.arg(s, Literal(t)));
            QVERIFY2(clave == u"id", qPrintable(t + u": primary key "_qs + clave));
            const QString extra = bd.valor(
                u"SELECT extra FROM information_schema.columns WHERE table_schema=%1 AND table_name=%2 "
                "AND column_name='id'"_qs.arg(s, Literal(t)));
            QVERIFY2(kClavesDeTexto.contains(t) || extra.contains(u"auto_increment"),
                     qPrintable(t + u": id without auto_increment"_qs));
        }
        // Numeric and date columns have a NULL character set, and NULL<>'latin1' is not true, so
        // they drop out by themselves. The join is there for table_type, which keeps views out.
        // Each row left names a column and its character set, ready for the failure message.
        const QStringList otrosJuegos = bd.consultar(
            u"SELECT CONCAT(table_name, '.', column_name, ' ', character_set_name) "
            "FROM information_schema.columns JOIN information_schema.tables USING (table_schema, table_name) "
            "WHERE table_schema=%1 AND table_type='BASE TABLE' AND character_set_name<>'latin1'"_qs.arg(s));
        QVERIFY2(otrosJuegos.isEmpty(), qPrintable(otrosJuegos.join(u", ")));
    }

    // Track tables are InnoDB; the master's are MyISAM, whose check times tell local databases
    // when to copy a table again (InnoDB has none).
    void almacenamiento() {
        // DISTINCT reduces the engines to one name when all tables agree; a mix would give
        // something like "InnoDB,MyISAM" and fail.
        QCOMPARE(
            pista_->valor(u"SELECT GROUP_CONCAT(DISTINCT engine) FROM information_schema.tables WHERE "
                          "table_schema=%1 AND table_type='BASE TABLE'"_qs.arg(Literal(pista_->nombre()))),
            u"InnoDB"_qs);
        const QString s = Literal(maestro_->nombre());
        QCOMPARE(maestro_->valor(u"SELECT GROUP_CONCAT(DISTINCT engine) FROM information_schema.tables WHERE "
                                 "table_schema=%1 AND table_type='BASE TABLE'"_qs.arg(s)),
                 u"MyISAM"_qs);
        // One table without a check time is enough to fail. The _def_ tables count here too.
        QCOMPARE(maestro_->valor(u"SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=%1 "
                                 "AND table_type='BASE TABLE' AND check_time IS NULL"_qs.arg(s)),
                 u"0"_qs);
    }

    // Columns, types, defaults, keys and views are the same in both, so the two cannot drift.
    void mismaEstructura() {
        // Flattens each column to one comparable line. CONCAT_WS skips NULL arguments, so a NULL
        // default is written as '-' to keep its place, while collation_name can vanish harmlessly
        // at the end. Views are included, since information_schema.columns lists their columns as
        // well. column_key says only PRI, UNI or MUL; which columns an index joins is checked in
        // indices().
        auto columnas = [](BaseDatosPrueba& bd) {
            return bd.consultar(
                u"SELECT CONCAT_WS('|', table_name, ordinal_position, column_name, column_type, is_nullable, "
                "IFNULL(column_default, '-'), column_key, extra, collation_name) "
                "FROM information_schema.columns WHERE table_schema=%1 AND table_name NOT LIKE '\\_def\\_%' "
                "ORDER BY table_name, ordinal_position"_qs.arg(Literal(bd.nombre())));
        };
        const QStringList enPista = columnas(*pista_);
        // Two empty lists would compare equal, so the track side must have columns first.
        QVERIFY(!enPista.isEmpty());
        QCOMPARE(columnas(*maestro_), enPista);
    }

    // The look-ups the console repeats most have an index that leads with their columns.
    void indices_data() {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("columnas");
        QTest::newRow("results by session and kart") << u"tandas_pilotos"_qs << u"tanda_id,numero"_qs;
        // Needs its own index: one on tanda_id,numero cannot serve a search by numero alone,
        // because the server uses an index from its first column on. The same holds for passes by
        // state below.
        QTest::newRow("results by kart") << u"tandas_pilotos"_qs << u"numero"_qs;
        QTest::newRow("sessions by start") << u"tandas"_qs << u"start"_qs;
        QTest::newRow("repairs by kart, part, time")
            << u"karts_averias"_qs << u"kart_id,averia_id,fechahora"_qs;
        QTest::newRow("passes by turn and state") << u"pases"_qs << u"turno,estado"_qs;
        QTest::newRow("passes by state") << u"pases"_qs << u"estado"_qs;
        QTest::newRow("settings by key") << u"valores"_qs << u"campo"_qs;
        QTest::newRow("station settings") << u"valores_cajas"_qs << u"caja_id,campo"_qs;
    }
    void indices() {
        QFETCH(QString, tabla);
        QFETCH(QString, columnas);
        for (BaseDatosPrueba* bd : {pista_.get(), maestro_.get()}) {
            // The columns are joined in index order and compared whole. For "turno,estado" an
            // index on estado,turno does not match, nor does one with a further column, so
            // widening an index means changing its row above.
            const QStringList indices = bd->consultar(
                u"SELECT index_name FROM information_schema.statistics WHERE table_schema=%1 "
                "AND table_name=%2 GROUP BY index_name "
                "HAVING GROUP_CONCAT(column_name ORDER BY seq_in_index)=%3"_qs.arg(
                    Literal(bd->nombre()), Literal(tabla), Literal(columnas)));
            QVERIFY2(!indices.isEmpty(), qPrintable(bd->nombre()));
        }
    }

    // _def_tablas names, for the console's program, exactly the master's tables and views.
    void listaDelMaestro() {
        const QString s = Literal(maestro_->nombre());
        // There is no table_type condition here, so views are listed together with tables.
        const QStringList objetos = maestro_->consultar(
            u"SELECT table_name FROM information_schema.tables WHERE table_schema=%1 "
            "AND table_name NOT LIKE '\\_def\\_%' ORDER BY table_name"_qs.arg(s));
        const QStringList listados = maestro_->consultar(
            u"SELECT tabla FROM _def_tablas WHERE programa LIKE '%vastel%' OR programa='*' "
            "ORDER BY tabla"_qs);
        // Both lists are sorted by the server, so this catches an object missing from _def_tablas,
        // a listed name that does not exist, and a name listed twice.
        QCOMPARE(listados, objetos);
        const QString vistas =
            maestro_->valor(u"SELECT COUNT(*) FROM information_schema.views WHERE table_schema=%1"_qs.arg(s));
        // Makes sure the comparison above really covered a view.
        QVERIFY(vistas.toInt() >= 1);
    }

    // The structure copy runs the master's commands on every start after a change on the master:
    // a database that has them already must come out unchanged.
    void comandosRepetibles() {
        const QStringList comandos = maestro_->consultar(u"SELECT comando FROM _def_comandos ORDER BY id"_qs);
        QVERIFY(!comandos.isEmpty());
        // A separate schema, because the commands write to it and the shared ones must stay as
        // loaded.
        auto local = Cargar(u"repetir"_qs, {kPista});
        QVERIFY(local);
        // Taken before the commands run; an INSERT that adds its row again would raise a table's
        // count and show in the comparison at the end.
        const QStringList antes = Recuentos(*local);
        for (const QString& c : comandos)
            QVERIFY2(local->ejecutar(c), qPrintable(c + u": "_qs + local->error()));
        QCOMPARE(Recuentos(*local), antes);
    }

    // The ó is what matters: two bytes in UTF-8 but one in Windows-1252, so a wrong character set
    // would alter it, while plain ASCII would pass either way.
    void textosConAcentos() {
        // The UTF-8 file is stored in Windows-1252 and reads back as written.
        QCOMPARE(pista_->valor(u"SELECT averia FROM averias WHERE id=3"_qs), u"Transmisión"_qs);
    }

    // The demo gives every table the console reads something to show.
    void demoLlena_data() {
        // This text goes straight after FROM, so a row may hold a bare table, a join with its
        // WHERE, or a subquery.
        QTest::addColumn<QString>("desde");
        QTest::addColumn<int>("minimo");
        // An SQL expression, not a value: the server works out the pattern from its own date, so
        // on 5 March 2024 it is '20240305%' and matches turns that begin with that day.
        const QString hoy = u"CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '%')"_qs;
        // Ends in AND so that each case adds its own condition. The inner joins count only passes
        // that reach a ticket of today through their line, and cancelled tickets are left out.
        const QString pasesDeHoy =
            u"pases JOIN lineas ON pases.linea_id=lineas.id JOIN tickets ON lineas.ticket_id=tickets.id "
            "WHERE tickets.fecha=CURDATE() AND tickets.anulado=0 AND "_qs;
        const struct {
            const char* tabla;
            int minimo;
        } tablas[] = {{"valores", 20},        {"valores_cajas", 2},    {"cajas", 2},
                      {"idiomas", 1},         {"karts", 30},           {"vehiculos", 4},
                      {"estados", 3},         {"karts_estados", 10},   {"averias", 14},
                      {"karts_averias", 50},  {"motores", 27},         {"motores_averias", 10},
                      {"motores_cambios", 2}, {"transponders", 28},    {"transponders_cambios", 2},
                      {"decoders", 1},        {"sensores", 3},         {"karts_sensores", 10},
                      {"empleados", 2},       {"avisos_vehiculos", 2}, {"avisos", 2},
                      {"acciones", 2},        {"pilotos", 10},         {"boxes", 1},
                      {"tandas", 100},        {"tandas_pilotos", 500}, {"duracion_tandas", 1},
                      {"modos_carrera", 2},   {"pases", 20},           {"pases_turnos", 2},
                      {"lineas", 10},         {"elementos", 4},        {"tickets", 5},
                      {"textos_speak", 6},    {"pantallas", 3},        {"pantallas_columnas", 3}};
        for (const auto& t : tablas) QTest::newRow(t.tabla) << QString::fromLatin1(t.tabla) << t.minimo;
        // Cases that a plain row count cannot show. Where a case lists fixed keys, its minimum
        // equals the length of the list: nine announcement texts with unique ids means none may be
        // missing. The settings are counted with DISTINCT, so a repeated campo cannot stand in for
        // an absent one, and the subquery needs its alias d because MySQL rejects a derived table
        // without one.
        const struct {
            const char* nombre;
            QString desde;
            int minimo;
        } casos[] = {
            {"karts 1 to 90", u"karts WHERE numero BETWEEN 1 AND 90"_qs, 90},
            {"karts without a model", u"karts WHERE vehiculo_id IS NULL"_qs, 1},
            {"karts with a note", u"karts WHERE nota<>''"_qs, 1},
            {"karts in a workshop state", u"karts WHERE estado_id IS NOT NULL"_qs, 1},
            {"karts with a refill time", u"karts WHERE llenado_deposito IS NOT NULL"_qs, 1},
            {"sensor flags on", u"karts_sensores WHERE estado=1"_qs, 1},
            {"fixed repair codes", u"averias WHERE id BETWEEN 1 AND 14"_qs, 14},
            {"sensors P, R and C", u"sensores WHERE letra IN ('P','R','C')"_qs, 3},
            {"an active administrator", u"empleados WHERE admin=1 AND activo=1"_qs, 1},
            {"open notices", u"avisos_vehiculos WHERE empleado_id IS NULL"_qs, 1},
            {"T600 and V10 offered", u"modos_carrera WHERE modo IN ('T600','V10') AND activo=1"_qs, 2},
            {"today's sessions", u"tandas WHERE start>=CURDATE()"_qs, 1},
            {"today's turns", u"pases_turnos WHERE turno LIKE "_qs + hoy, 2},
            {"waiting passes today", pasesDeHoy + u"pases.estado=0 AND pases.usado=0"_qs, 1},
            {"passes in the pit today", pasesDeHoy + u"pases.estado=1 AND pases.usado=0"_qs, 1},
            {"passes on the track today", pasesDeHoy + u"pases.estado=2 AND pases.usado=0"_qs, 1},
            {"used passes today", pasesDeHoy + u"pases.usado=1"_qs, 1},
            {"pages of the main screen",
             u"pantallas JOIN valores ON valores.campo='pantalla_principal' "
             "AND pantallas.caja_id=valores.valor"_qs,
             3},
            {"announcement texts",
             u"textos_speak WHERE id IN ('pase_error','ticket_anulado','pase_usado','pase_ok',"
             "'pase_en_boxes','pase_en_pista','nuevos_clientes','tanda_inicio','tanda_fin')"_qs,
             9},
            {"settings the console reads",
             u"(SELECT DISTINCT campo FROM valores WHERE campo IN ('logs','servidor_winsock',"
             "'puerto_winsock','semaforo_verde','semaforo_rojo','semaforo_apagado','duracion_carrera',"
             "'duracion_rojo','duracion_espera_fin','pantalla_principal','estados','cuerda',"
             "'minutos_max_en_espera','actualizar_url','vastel_principal')) AS d"_qs,
             15},
        };
        for (const auto& c : casos) QTest::newRow(c.nombre) << c.desde << c.minimo;
    }
    void demoLlena() {
        QFETCH(QString, desde);
        QFETCH(int, minimo);
        // The same minimum applies to the demo over either structure file, and the message names
        // the schema that fell short.
        for (BaseDatosPrueba* bd : {demo_.get(), maestroDemo_.get()}) {
            const QString n = bd->valor(u"SELECT COUNT(*) FROM "_qs + desde);
            // The empty check separates a query that gave no value from a real count, and error()
            // in the message helps to tell the two apart.
            QVERIFY2(!n.isEmpty() && n.toInt() >= minimo,
                     qPrintable(bd->nombre() + u": "_qs + n + u" rows, "_qs + bd->error()));
        }
    }
};

// Starts a QCoreApplication, so the suite runs without a display. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_datos)
#include "tst_datos.moc"
