-- Demo rows of a small rental track. scripts/gen-sql puts the catalogues of comandos.sql in
-- front of them in data/demo.sql. Dates are relative to NOW(); "today's" times are kept inside
-- today (GREATEST with CURDATE()) so that a load just after midnight still gives a day of sales.

-- A run of numbers to build the longer histories from; gone when the load ends.
CREATE TEMPORARY TABLE `numeros` (`n` INT NOT NULL PRIMARY KEY);
INSERT INTO `numeros` (`n`)
WITH RECURSIVE `s` AS (SELECT 0 AS `n` UNION ALL SELECT `n` + 1 FROM `s` WHERE `n` < 999)
SELECT `n` FROM `s`;

-- Stations, languages and settings ---------------------------------------------------------------

INSERT INTO `cajas` (`id`, `caja`) VALUES (1, 'Caja 1'), (2, 'Control');

INSERT INTO `idiomas` (`id`, `tabla`) VALUES ('es', 'textos_es'), ('en', 'textos_en');

-- The demo's own values replace whatever defaults the catalogues brought for the same keys.
CREATE TEMPORARY TABLE `demo_valores` LIKE `valores`;
INSERT INTO `demo_valores` (`campo`, `valor`, `caja`) VALUES
  ('logs', '', 0),
  ('semaforo_verde', 'http://127.0.0.1:18080/verde', 0),
  ('semaforo_rojo', 'http://127.0.0.1:18080/rojo', 0),
  ('semaforo_apagado', 'http://127.0.0.1:18080/apagado', 0),
  ('duracion_carrera', '600', 0),
  ('duracion_rojo', '10', 0),
  ('duracion_espera_fin', '5', 0),
  ('servidor_winsock', '127.0.0.1', 0),
  ('puerto_winsock', '17010', 0),
  ('pantalla_principal', '2', 0),
  ('estados', 'estados', 0),
  ('cuerda', '850', 0),
  ('minutos_max_en_espera', '30', 0),
  ('actualizar_url', '', 0),
  ('instalacion_desatendida', '0', 0),
  ('vastel_principal', NULL, 0),
  ('apagar_pc', NULL, 1),
  ('info', '0', 0),
  ('actualizar_version', '0', 0),
  ('ancho_ticket', '42', 0),
  ('apagar', '0', 0),
  ('tpv_boxes', '1', 0),
  ('tpv_carrera', '0', 0),
  ('tpv_reservas', '0', 0),
  ('columnas_botones', '8', 0),
  ('filas_botones', '8', 0),
  ('palvor', '1', 0),
  ('emails', '0', 0),
  ('idioma', 'es', 0),
  ('impresora_termica', '1', 0),
  ('impresora', NULL, 1),
  ('pago_rapido', '0', 0),
  ('pases', '1', 0),
  ('skins', 'skins', 0),
  ('socios', '1', 0),
  ('tab_size', '14', 0),
  ('tarjetas_garras', '0', 0),
  ('teclado', '0', 1),
  ('tiempo_minimo_vuelta', '25', 0),
  ('ventana_pago', '0', 0),
  ('ver_puntero', '1', 0),
  ('ver_pases', '1', 0),
  ('ver_idiomas', '0', 0),
  ('video_bloqueado', '', 0),
  ('margen_izquierdo', '0', 0),
  ('margen_derecho', '0', 0),
  ('margen_superior', '0', 0),
  ('margen_inferior', '0', 0);
DELETE `v` FROM `valores` AS `v` JOIN `demo_valores` AS `d` ON `d`.`campo` = `v`.`campo`;
INSERT INTO `valores` (`campo`, `valor`, `caja`)
SELECT `campo`, `valor`, `caja` FROM `demo_valores` ORDER BY `id`;
DROP TEMPORARY TABLE `demo_valores`;

-- Station 2 is the track-side console: touch keyboard, and the main screen on its second monitor.
INSERT INTO `valores_cajas` (`caja_id`, `campo`, `valor`) VALUES
  (1, 'ordenador', 'CAJA1'),
  (1, 'impresora', 'LPT1'),
  (1, 'apagar_pc', 'APAGADO'),
  (2, 'ordenador', 'CONTROL'),
  (2, 'teclado', '1');

-- Screens and race modes -------------------------------------------------------------------------

INSERT INTO `pantallas` (`id`, `caja_id`, `nombre`) VALUES
  (1, 2, 'Tiempos'), (2, 2, 'Clasificación'), (3, 2, 'Carrera'), (4, 2, 'Próxima tanda'),
  (5, 1, 'Tarifas');

-- The colour of a page is the header colour of its column 1.
INSERT INTO `pantallas_columnas` (`pantalla_id`, `columna`, `color_cabecera`) VALUES
  (1, 1, 'verde'), (1, 2, 'blanco'), (1, 3, 'blanco'),
  (2, 1, 'amarillo'), (2, 2, 'negro'), (2, 3, 'negro'),
  (3, 1, 'rojo'), (3, 2, 'blanco'), (3, 3, 'blanco'), (3, 4, 'blanco'),
  (4, 1, 'azul'), (4, 2, 'blanco'),
  (5, 1, 'blanco');

INSERT INTO `modos_carrera` (`id`, `nombre`, `color`, `modo`, `activo`) VALUES
  (1, 'Carrera por Tiempo', 'verde', 'T600', 1),
  (2, 'Carrera a 10 vueltas', 'azul', 'V10', 1),
  (3, 'Resistencia 20 minutos', 'rojo', 'T1200', 0);

-- Staff ------------------------------------------------------------------------------------------

-- Keypad codes are whole numbers: Begoña types 0042.
INSERT INTO `empleados` (`id`, `codigo`, `activo`, `admin`, `empleado`) VALUES
  (1, 4821, 1, 1, 'Javier Ortega'),
  (2, 1357, 1, 0, 'Lucía Romero'),
  (3, 2468, 1, 0, 'Andrés Molina'),
  (4, 42, 1, 0, 'Begoña Núñez'),
  (5, 9753, 0, 0, 'Pedro Sanz');

-- Fleet ------------------------------------------------------------------------------------------

-- Colours are palette numbers; the electric kart has no colour and no tank.
INSERT INTO `vehiculos`
  (`id`, `vehiculo`, `nombre_corto`, `color`, `deposito`, `cilindrada`, `visible`) VALUES
  (1, 'Kart 270 cc', '270', 9, 45, 270, 1),
  (2, 'Kart 390 cc', '390', 12, 40, 390, 1),
  (3, 'Kart biplaza', 'BIPLAZA', 15, 50, 390, 1),
  (4, 'Kart infantil', 'INFANTIL', 14, 60, 120, 1),
  (5, 'Kart eléctrico', 'ELÉCTRICO', NULL, NULL, NULL, 0),
  (6, 'Kart 200 cc', '200', 2, 35, 200, 1),
  (7, 'Kart competición', 'COMPE', 13, 30, 390, 1);

INSERT INTO `estados` (`id`, `estado`, `imagen`, `visible`) VALUES
  (1, 'Averiado', 'averiado.png', 1),
  (2, 'En taller', 'taller.png', 1),
  (3, 'Limpieza', 'limpieza.png', 1),
  (4, 'Reservado', 'reservado.png', 1),
  (5, 'Baja', 'baja.png', 0);

-- Engines 1 to 27 are fitted to the karts of the same number; 31 to 34 are spares.
INSERT INTO `motores` (`id`, `referencia`, `cilindrada`)
SELECT `m`.`n`, CONCAT('GX', `m`.`cc`, '-', LPAD(`m`.`n`, 3, '0')), `m`.`cc`
FROM (SELECT `n`, CASE WHEN `n` <= 12 OR `n` IN (31, 34) THEN 270 WHEN `n` <= 24 OR `n` = 32 THEN 390
                       ELSE 120 END AS `cc`
      FROM `numeros` WHERE `n` BETWEEN 1 AND 27 OR `n` BETWEEN 31 AND 34) AS `m`;

INSERT INTO `decoders` (`id`, `decoder`) VALUES (1, 'TranX meta'), (2, 'TranX boxes');

-- Drivers 1 to 6 are club members; members 1001, 1002 and 1004 rent a box.
INSERT INTO `pilotos` (`id`, `nombre`, `socio_id`) VALUES
  (1, 'Carlos Fernández', 1001), (2, 'Laura Martín', 1002), (3, 'Sergio Gómez', 1003),
  (4, 'Marta Díaz', 1004), (5, 'Iñigo Etxeberria', 1005), (6, 'Ana Belén Ruiz', 1006),
  (7, 'Pablo Navarro', NULL), (8, 'Elena Castillo', NULL), (9, 'Jorge Herrera', NULL),
  (10, 'Nuria Vidal', NULL), (11, 'Raúl Pascual', NULL), (12, 'Cristina León', NULL),
  (13, 'Álvaro Serrano', NULL), (14, 'Sofía Campos', NULL), (15, 'Diego Rubio', NULL),
  (16, 'Irene Prieto', NULL), (17, 'Hugo Marín', NULL), (18, 'Paula Crespo', NULL),
  (19, 'Óscar Benítez', NULL), (20, 'Lucía Garrido', NULL);

INSERT INTO `boxes` (`socio_id`, `box`) VALUES (1001, 3), (1002, 7), (1004, 12), (1005, NULL);

-- Transponders 1 to 28 are fitted to the karts of the same number; 29 to 32 are spares, and 32
-- has not been paired with a decoder yet.
INSERT INTO `transponders` (`id`, `transponder`, `decoder_id`, `piloto_id`)
SELECT `n`, 4100 + `n`,
       CASE WHEN `n` = 32 THEN NULL WHEN `n` IN (26, 31) THEN 2 ELSE 1 END,
       CASE WHEN `n` <= 20 THEN `n` ELSE NULL END
FROM `numeros` WHERE `n` BETWEEN 1 AND 32;

-- Karts 1-12 are 270 cc, 13-20 390 cc, 21-24 two-seaters, 25-27 for children, 28 electric;
-- 29 and 30 are chassis without a model yet. Most were refilled before today's first session.
INSERT INTO `karts` (`id`, `numero`, `vehiculo_id`, `motor_id`, `transponder_id`, `llenado_deposito`)
SELECT `n`, `n`,
       CASE WHEN `n` <= 12 THEN 1 WHEN `n` <= 20 THEN 2 WHEN `n` <= 24 THEN 3 WHEN `n` <= 27 THEN 4
            WHEN `n` = 28 THEN 5 ELSE NULL END,
       CASE WHEN `n` <= 27 THEN `n` ELSE NULL END,
       CASE WHEN `n` <= 28 THEN `n` ELSE NULL END,
       CASE WHEN `n` > 27 THEN NULL
            WHEN `n` IN (11, 19) THEN CURDATE() - INTERVAL 1 DAY + INTERVAL '16:30' HOUR_MINUTE
            ELSE GREATEST(NOW() - INTERVAL ELT(1 + `n` MOD 3, 180, 100, 45) MINUTE, CURDATE()) END
FROM `numeros` WHERE `n` BETWEEN 1 AND 30;

UPDATE `karts` SET `nota` = 'Vibración en el volante a partir de media recta' WHERE `id` = 5;
UPDATE `karts` SET `nota` = 'Revisar la tensión de la cadena' WHERE `id` = 14;
UPDATE `karts` SET `estado_id` = 2, `nota` = 'Cambio de escape' WHERE `id` = 7;
UPDATE `karts` SET `estado_id` = 1, `nota` = 'No arranca: revisar bujía' WHERE `id` = 16;
UPDATE `karts` SET `estado_id` = 3 WHERE `id` = 23;
UPDATE `karts` SET `estado_id` = 5, `nota` = 'Chasis doblado' WHERE `id` = 30;

-- Pit-line sensors on the adult karts; a few karts with the other two sensors on or off.
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, CASE WHEN `k`.`id` <= 24 THEN 1 ELSE 0 END
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'P'
WHERE `k`.`id` BETWEEN 1 AND 27 AND `k`.`id` <> 2;
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, CASE WHEN `k`.`id` = 15 THEN 0 ELSE 1 END
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'R' WHERE `k`.`id` IN (3, 8, 15);
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, 1
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'C' WHERE `k`.`id` IN (12, 21);

-- The rest of the fleet: karts 31 to 90 over all the models, each with a transponder of number
-- 100 + the kart's, most of them with a driver (37, 52 and 77 have no transponder, 43's has no
-- driver, 58's names a driver who left). Refills from a few minutes to a day ago, so that the tanks
-- run from full to nearly empty; the competition karts' small tanks run dry first.
INSERT INTO `pilotos` (`id`, `nombre`, `socio_id`)
SELECT 100 + `n`,
       CONCAT(ELT(1 + `n` MOD 16, 'Adrián', 'Beatriz', 'Carmen', 'Daniel', 'Eva', 'Fernando', 'Gloria',
                  'Héctor', 'Inés', 'Julián', 'Lorena', 'Manuel', 'Noelia', 'Rubén', 'Silvia', 'Tomás'),
              ' ',
              ELT(1 + (`n` * 7) MOD 15, 'Alonso', 'Blanco', 'Cano', 'Domínguez', 'Esteban', 'Fuentes', 'Gil',
                  'Ibáñez', 'Lozano', 'Méndez', 'Nieto', 'Ortiz', 'Peña', 'Quintana', 'Sáez')),
       NULL
FROM `numeros` WHERE `n` BETWEEN 31 AND 90 AND `n` <> 58;

INSERT INTO `transponders` (`id`, `transponder`, `decoder_id`, `piloto_id`)
SELECT 100 + `n`, 4100 + 100 + `n`, 1, CASE WHEN `n` = 43 THEN NULL ELSE 100 + `n` END
FROM `numeros` WHERE `n` BETWEEN 31 AND 90 AND `n` NOT IN (37, 52, 77);

INSERT INTO `karts` (`id`, `numero`, `vehiculo_id`, `transponder_id`, `llenado_deposito`)
SELECT `n`, `n`,
       CASE WHEN `n` <= 45 THEN 6 WHEN `n` <= 60 THEN 2 WHEN `n` <= 70 THEN 7 WHEN `n` <= 80 THEN 1
            WHEN `n` <= 88 THEN 4 WHEN `n` = 89 THEN 5 ELSE 3 END,
       CASE WHEN `n` IN (37, 52, 77) THEN NULL ELSE 100 + `n` END,
       CASE WHEN `n` MOD 9 = 0 THEN NULL
            WHEN `n` MOD 4 = 0 THEN CURDATE() - INTERVAL 1 DAY + INTERVAL '16:30' HOUR_MINUTE
            ELSE GREATEST(NOW() - INTERVAL ELT(1 + `n` MOD 4, 20, 70, 130, 170) MINUTE, CURDATE()) END
FROM `numeros` WHERE `n` BETWEEN 31 AND 90;

UPDATE `karts` SET `estado_id` = 1, `nota` = 'Pierde aceite por el cárter' WHERE `id` = 33;
UPDATE `karts` SET `estado_id` = 2 WHERE `id` IN (47, 84);
UPDATE `karts` SET `estado_id` = 3, `nota` = 'Asiento roto' WHERE `id` = 58;
UPDATE `karts` SET `estado_id` = 4 WHERE `id` = 66;
UPDATE `karts` SET `nota` = 'Pedal de freno largo' WHERE `id` IN (35, 62);
UPDATE `karts` SET `nota` = 'Revisar la presión de las ruedas' WHERE `id` IN (41, 73, 88);

-- Pit-line sensor on every one of them, on except on every seventh; the other two on a few.
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, CASE WHEN `k`.`id` MOD 7 = 0 THEN 0 ELSE 1 END
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'P'
WHERE `k`.`id` BETWEEN 31 AND 90;
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, CASE WHEN `k`.`id` MOD 2 = 0 THEN 1 ELSE 0 END
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'R'
WHERE `k`.`id` BETWEEN 31 AND 90 AND `k`.`id` MOD 5 = 0;
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`id`, `s`.`id`, CASE WHEN `k`.`id` MOD 3 = 0 THEN 1 ELSE 0 END
FROM `karts` AS `k` JOIN `sensores` AS `s` ON `s`.`letra` = 'C'
WHERE `k`.`id` BETWEEN 31 AND 90 AND `k`.`id` MOD 6 IN (0, 1);

INSERT INTO `transponders_cambios` (`fechahora`, `transponder_id`, `kart_id`)
SELECT NOW() - INTERVAL 90 DAY, `transponder_id`, `id` FROM `karts`
WHERE `id` BETWEEN 31 AND 90 AND `transponder_id` IS NOT NULL;

-- Mount logs: everything fitted half a year ago; kart 5 got a new engine a month ago and kart 12
-- a new transponder two weeks ago.
INSERT INTO `motores_cambios` (`fechahora`, `motor_id`, `kart_id`)
SELECT NOW() - INTERVAL 180 DAY, CASE WHEN `n` = 5 THEN 31 ELSE `n` END, `n`
FROM `numeros` WHERE `n` BETWEEN 1 AND 27;
INSERT INTO `motores_cambios` (`fechahora`, `motor_id`, `kart_id`) VALUES
  (NOW() - INTERVAL 30 DAY, 31, NULL),
  (NOW() - INTERVAL 30 DAY + INTERVAL 10 MINUTE, 5, 5);

INSERT INTO `transponders_cambios` (`fechahora`, `transponder_id`, `kart_id`)
SELECT NOW() - INTERVAL 180 DAY, CASE WHEN `n` = 12 THEN 31 ELSE `n` END, `n`
FROM `numeros` WHERE `n` BETWEEN 1 AND 28;
INSERT INTO `transponders_cambios` (`fechahora`, `transponder_id`, `kart_id`) VALUES
  (NOW() - INTERVAL 14 DAY, 31, NULL),
  (NOW() - INTERVAL 14 DAY + INTERVAL 5 MINUTE, 12, 12);

-- State history: kart 1 went to cleaning every week; the karts out of service today have their
-- story; a change back to "no state" is a NULL state.
INSERT INTO `karts_estados` (`fechahora`, `kart_id`, `estado_id`, `nota`)
SELECT NOW() - INTERVAL (84 - 7 * (`n` DIV 2)) DAY + INTERVAL (`n` MOD 2) HOUR, 1,
       CASE WHEN `n` MOD 2 = 0 THEN 3 ELSE NULL END, NULL
FROM `numeros` WHERE `n` < 12;
INSERT INTO `karts_estados` (`fechahora`, `kart_id`, `estado_id`, `nota`) VALUES
  (NOW() - INTERVAL 60 DAY, 7, 2, 'Pinchazo trasero'),
  (NOW() - INTERVAL 59 DAY, 7, NULL, NULL),
  (NOW() - INTERVAL 2 DAY, 7, 2, 'Cambio de escape'),
  (NOW() - INTERVAL 10 DAY, 16, 1, 'Ruido en el motor'),
  (NOW() - INTERVAL 9 DAY, 16, NULL, NULL),
  (GREATEST(NOW() - INTERVAL 2 HOUR, CURDATE()), 16, 1, 'No arranca: revisar bujía'),
  (GREATEST(NOW() - INTERVAL 1 HOUR, CURDATE()), 23, 3, NULL),
  (NOW() - INTERVAL 40 DAY, 30, 5, 'Chasis doblado'),
  (NOW() - INTERVAL 20 DAY, 3, 4, 'Cumpleaños de las 18:00'),
  (NOW() - INTERVAL 20 DAY + INTERVAL 4 HOUR, 3, NULL, NULL);

-- Repairs: new tyres (5-8) and brake (2) twice on every kart with a model, the first time eight
-- weeks ago and again between 5 and 28 days ago, so that the wear drawing shows every colour.
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 56 DAY + INTERVAL `a`.`n` MINUTE, `k`.`n`, `a`.`n`, 1 + `k`.`n` MOD 4
FROM `numeros` AS `k` JOIN `numeros` AS `a` ON `a`.`n` IN (2, 5, 6, 7, 8)
WHERE `k`.`n` BETWEEN 1 AND 28;
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL (5 + (`k`.`n` * 7 + `a`.`n` * 3) MOD 24) DAY + INTERVAL `a`.`n` MINUTE,
       `k`.`n`, `a`.`n`, 1 + (`k`.`n` + `a`.`n`) MOD 4
FROM `numeros` AS `k` JOIN `numeros` AS `a` ON `a`.`n` IN (2, 5, 6, 7, 8)
WHERE `k`.`n` BETWEEN 1 AND 28;
-- Karts 31 to 84 the same way; 85 to 90 have had their tyres and brake renewed only once, so
-- their wear is not known yet.
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 56 DAY + INTERVAL `a`.`n` MINUTE, `k`.`n`, `a`.`n`, 1 + `k`.`n` MOD 4
FROM `numeros` AS `k` JOIN `numeros` AS `a` ON `a`.`n` IN (2, 5, 6, 7, 8)
WHERE `k`.`n` BETWEEN 31 AND 90;
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL (5 + (`k`.`n` * 11 + `a`.`n` * 5) MOD 24) DAY + INTERVAL `a`.`n` MINUTE,
       `k`.`n`, `a`.`n`, 1 + (`k`.`n` + `a`.`n`) MOD 4
FROM `numeros` AS `k` JOIN `numeros` AS `a` ON `a`.`n` IN (2, 5, 6, 7, 8)
WHERE `k`.`n` BETWEEN 31 AND 84;
-- Used tyres, chain and pump now and then.
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`) VALUES
  (NOW() - INTERVAL 45 DAY, 4, 9, 2),
  (NOW() - INTERVAL 45 DAY, 4, 10, 2),
  (NOW() - INTERVAL 21 DAY, 13, 11, 3),
  (NOW() - INTERVAL 33 DAY, 14, 3, 3),
  (NOW() - INTERVAL 3 DAY, 14, 3, 4),
  (NOW() - INTERVAL 12 DAY, 22, 14, 1),
  (NOW() - INTERVAL 1 DAY, 9, 12, 4);

-- Engines: oil every month, clutch and clutch oil on a few.
INSERT INTO `motores_averias` (`fechahora`, `motor_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL (15 + 30 * `v`.`n` + `m`.`n` MOD 5) DAY, `m`.`n`, 1, 1 + `m`.`n` MOD 4
FROM `numeros` AS `m` JOIN `numeros` AS `v` ON `v`.`n` < 3
WHERE `m`.`n` BETWEEN 1 AND 27;
INSERT INTO `motores_averias` (`fechahora`, `motor_id`, `averia_id`, `empleado_id`) VALUES
  (NOW() - INTERVAL 50 DAY, 13, 4, 1),
  (NOW() - INTERVAL 50 DAY, 13, 13, 1),
  (NOW() - INTERVAL 25 DAY, 21, 4, 3),
  (NOW() - INTERVAL 6 DAY, 31, 13, 2);

-- Notices: three open ones (no employee yet), two attended.
INSERT INTO `acciones` (`id`, `accion`) VALUES
  (1, 'Comprobar y ajustar las presiones'),
  (2, 'Llevar el kart al taller'),
  (3, 'Cambiar el transponder');
INSERT INTO `avisos` (`id`, `nota`, `accion_id`) VALUES
  (1, 'Presión de neumáticos baja', 1),
  (2, 'Ruido extraño en el motor', 2),
  (3, 'El transponder no marca vueltas', 3),
  (4, 'Olor a gasolina', 2),
  (5, 'Kart sucio después de la lluvia', NULL);
INSERT INTO `avisos_vehiculos`
  (`kart_id`, `transponder_id`, `aviso_id`, `prioridad`, `empleado_id`, `fechahora`) VALUES
  (3, 3, 1, 5, NULL, GREATEST(NOW() - INTERVAL 2 HOUR, CURDATE())),
  (16, 16, 2, 2, NULL, GREATEST(NOW() - INTERVAL 3 HOUR, CURDATE())),
  (9, 9, 3, 8, NULL, GREATEST(NOW() - INTERVAL 1 HOUR, CURDATE())),
  (23, NULL, 5, NULL, NULL, GREATEST(NOW() - INTERVAL 1 HOUR, CURDATE())),
  (12, 31, 3, 7, 1, NOW() - INTERVAL 14 DAY),
  (20, 20, 4, 1, 2, NOW() - INTERVAL 20 DAY);

-- Sessions -------------------------------------------------------------------------------------

-- Four sessions every evening for the last 60 days, and four so far today; timed and by laps in
-- turn, the last two of an evening named for the screens.
INSERT INTO `tandas` (`id`, `start`, `nombre`, `modo_carrera_id`)
SELECT (60 - `d`.`n`) * 4 + `k`.`n` + 1,
       CURDATE() - INTERVAL `d`.`n` DAY + INTERVAL (17 * 60 + 20 * `k`.`n`) MINUTE,
       CASE `k`.`n` WHEN 2 THEN 'CLASIFICACION' WHEN 3 THEN 'CARRERA' ELSE NULL END,
       1 + `k`.`n` MOD 2
FROM `numeros` AS `d` JOIN `numeros` AS `k` ON `k`.`n` < 4
WHERE `d`.`n` BETWEEN 1 AND 60;
INSERT INTO `tandas` (`id`, `start`, `nombre`, `modo_carrera_id`)
SELECT 241 + `k`.`n`, GREATEST(NOW() - INTERVAL (150 - 30 * `k`.`n`) MINUTE, CURDATE()), NULL,
       1 + `k`.`n` MOD 2
FROM `numeros` AS `k` WHERE `k`.`n` < 4;

-- Results: about three karts in five run each session; the lap times follow the model. A kart that
-- never crossed the line has no laps.
INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, `media`)
SELECT `r`.`tanda_id`, `r`.`numero`,
       ROW_NUMBER() OVER (PARTITION BY `r`.`tanda_id`
                          ORDER BY `r`.`vueltas` IS NULL, `r`.`vueltas` DESC, `r`.`media`),
       `r`.`vueltas`, `r`.`media`
FROM (SELECT `b`.*,
             CASE WHEN (`b`.`numero` + `b`.`tanda_id`) MOD 47 = 0 THEN NULL
                  WHEN `b`.`modo` = 2 THEN 9
                  ELSE FLOOR(600 / `b`.`media`) - 1 END AS `vueltas`
      FROM (SELECT `t`.`id` AS `tanda_id`, `t`.`modo_carrera_id` AS `modo`, `k`.`numero` AS `numero`,
                   ELT(`k`.`vehiculo_id`, 46.0, 42.5, 50.5, 57.0, 48.0)
                   + ((`k`.`numero` * 13 + `t`.`id` * 7) MOD 40) / 10 AS `media`
            FROM `tandas` AS `t`
              JOIN `karts` AS `k`
                ON `k`.`vehiculo_id` IS NOT NULL AND (`k`.`numero` * 7 + `t`.`id` * 3) MOD 5 < 3) AS `b`
     ) AS `r`;

INSERT INTO `duracion_tandas` (`fecha`, `segundos`) VALUES
  (CURDATE(), 600),
  (CURDATE() - INTERVAL 1 DAY, 480),
  (CURDATE() - INTERVAL 7 DAY, 600);

-- Sales --------------------------------------------------------------------------------------------

-- Items: one per model, a general pass without a model, and two that give no pass.
INSERT INTO `elementos` (`id`, `vehiculo_id`) VALUES
  (1, 1), (2, 2), (3, 3), (4, 4), (5, NULL), (6, NULL), (7, NULL);

-- Yesterday's four tickets (all driven), then today's ten, the newest ten minutes ago; today's
-- ticket 9 was cancelled.
INSERT INTO `tickets` (`id`, `numero`, `fecha`, `hora`, `anulado`) VALUES
  (1, 1, CURDATE() - INTERVAL 1 DAY, '17:05:00', 0),
  (2, 2, CURDATE() - INTERVAL 1 DAY, '17:12:00', 0),
  (3, 3, CURDATE() - INTERVAL 1 DAY, '17:31:00', 0),
  (4, 4, CURDATE() - INTERVAL 1 DAY, '17:48:00', 0);
INSERT INTO `tickets` (`id`, `numero`, `fecha`, `hora`, `anulado`)
SELECT `v`.`id`, `v`.`numero`, DATE(`v`.`momento`), TIME(`v`.`momento`), `v`.`anulado`
FROM (SELECT `n` + 4 AS `id`, `n` AS `numero`,
             GREATEST(NOW() - INTERVAL ELT(`n`, 200, 170, 140, 120, 90, 75, 60, 40, 20, 10) MINUTE,
                      CURDATE()) AS `momento`,
             CASE WHEN `n` = 9 THEN 1 ELSE 0 END AS `anulado`
      FROM `numeros` WHERE `n` BETWEEN 1 AND 10) AS `v`;

INSERT INTO `lineas` (`id`, `ticket_id`, `elemento_id`) VALUES
  (1, 1, 1), (2, 2, 2), (3, 3, 3), (4, 4, 1), (5, 4, 6),
  (6, 5, 1), (7, 5, 6), (8, 5, 4),
  (9, 6, 2),
  (10, 7, 1),
  (11, 8, 3), (12, 8, 2),
  (13, 9, 2),
  (14, 10, 4), (15, 10, 7),
  (16, 11, 1),
  (17, 12, 2), (18, 12, 5),
  (19, 13, 1),
  (20, 14, 1), (21, 14, 3);

-- Today's turns 01 and 02 (turn 01 is in the pit and on the track, 02 waits), and yesterday's two.
INSERT INTO `pases_turnos` (`turno`, `bloqueo`, `pantalla_id`) VALUES
  (CONCAT(DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y%m%d'), '01'), 0, 1),
  (CONCAT(DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y%m%d'), '02'), 0, 4),
  (CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '01'), 0, 1),
  (CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '02'), 0, 4);

-- Passes: the code of pass 5021 is P00005021. State 0 waiting, 1 pit, 2 track; used ones are done.
-- Rows: id, line, model, state, used, turn (a day offset and a number; NULL = no turn).
INSERT INTO `pases` (`id`, `linea_id`, `vehiculo_id`, `estado`, `usado`, `turno`)
SELECT `p`.`id`, `p`.`linea`, `p`.`modelo`, `p`.`estado`, `p`.`usado`,
       IF(`p`.`turno` IS NULL, NULL,
          CONCAT(DATE_FORMAT(CURDATE() - INTERVAL `p`.`dia` DAY, '%Y%m%d'), `p`.`turno`))
FROM (
            SELECT 5001 AS `id`, 1 AS `linea`, 1 AS `modelo`, 2 AS `estado`, 1 AS `usado`, 1 AS `dia`,
                   '01' AS `turno`
  UNION ALL SELECT 5002, 1, 1, 2, 1, 1, '01'
  UNION ALL SELECT 5003, 2, 2, 2, 1, 1, '01'
  UNION ALL SELECT 5004, 3, 3, 2, 1, 1, '02'
  UNION ALL SELECT 5005, 4, 1, 2, 1, 1, '02'
  UNION ALL SELECT 5006, 4, 1, 2, 1, 1, '02'
  -- today, ticket 1: two 270 driven, and a child's pass never claimed (too old to count as waiting)
  UNION ALL SELECT 5021, 6, 1, 2, 1, 0, NULL
  UNION ALL SELECT 5022, 6, 1, 2, 1, 0, NULL
  UNION ALL SELECT 5023, 8, 4, 0, 0, 0, NULL
  -- ticket 2: three 390 driven
  UNION ALL SELECT 5024, 9, 2, 2, 1, 0, NULL
  UNION ALL SELECT 5025, 9, 2, 2, 1, 0, NULL
  UNION ALL SELECT 5026, 9, 2, 2, 1, 0, NULL
  -- tickets 3 and 4: on the track in turn 01
  UNION ALL SELECT 5027, 10, 1, 2, 0, 0, '01'
  UNION ALL SELECT 5028, 10, 1, 2, 0, 0, '01'
  UNION ALL SELECT 5029, 11, 3, 2, 0, 0, '01'
  UNION ALL SELECT 5030, 12, 2, 2, 0, 0, '01'
  -- tickets 5 and 6: in the pit for turn 01, and a latecomer of turn 01 still waiting
  UNION ALL SELECT 5031, 13, 2, 1, 0, 0, '01'
  UNION ALL SELECT 5032, 13, 2, 1, 0, 0, '01'
  UNION ALL SELECT 5033, 13, 2, 1, 0, 0, '01'
  UNION ALL SELECT 5034, 14, 4, 1, 0, 0, '01'
  UNION ALL SELECT 5035, 14, 4, 0, 0, 0, '01'
  -- tickets 7 and 8: waiting for turn 02, plus a general pass without a model or turn
  UNION ALL SELECT 5036, 16, 1, 0, 0, 0, '02'
  UNION ALL SELECT 5037, 16, 1, 0, 0, 0, '02'
  UNION ALL SELECT 5038, 16, 1, 0, 0, 0, '02'
  UNION ALL SELECT 5039, 17, 2, 0, 0, 0, '02'
  UNION ALL SELECT 5040, 17, 2, 0, 0, 0, '02'
  UNION ALL SELECT 5041, 18, NULL, 0, 0, 0, NULL
  -- ticket 9, cancelled: its passes never count
  UNION ALL SELECT 5042, 19, 1, 0, 0, 0, '02'
  UNION ALL SELECT 5043, 19, 1, 0, 0, 0, '02'
  -- ticket 10, ten minutes ago, without a turn: waiting
  UNION ALL SELECT 5044, 20, 1, 0, 0, 0, NULL
  UNION ALL SELECT 5045, 20, 1, 0, 0, 0, NULL
  UNION ALL SELECT 5046, 21, 3, 0, 0, 0, NULL
) AS `p`;

-- Passes at the pit gate -------------------------------------------------------------------------

-- Today's turn 03 is blocked: its passes (ticket 11, five minutes ago) are never called nor
-- counted until the cash desk opens the turn. The stand-in cash desk sells the next passes.
INSERT INTO `pases_turnos` (`turno`, `bloqueo`, `pantalla_id`) VALUES
  (CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '03'), 1, 4);
INSERT INTO `tickets` (`id`, `numero`, `fecha`, `hora`, `anulado`)
SELECT 15, 11, DATE(`m`), TIME(`m`), 0 FROM (SELECT GREATEST(NOW() - INTERVAL 5 MINUTE, CURDATE()) AS `m`) AS `v`;
INSERT INTO `lineas` (`id`, `ticket_id`, `elemento_id`) VALUES (22, 15, 2);
INSERT INTO `pases` (`id`, `linea_id`, `vehiculo_id`, `estado`, `usado`, `turno`) VALUES
  (5047, 22, 2, 0, 0, CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '03')),
  (5048, 22, 2, 0, 0, CONCAT(DATE_FORMAT(CURDATE(), '%Y%m%d'), '03'));

DROP TEMPORARY TABLE `numeros`;

-- Kart window ------------------------------------------------------------------------------------

-- Kart 1 shows a whole workshop story: two recent changes with their notes (the second one the note
-- it carries now) after its weekly cleanings, and an open notice.
INSERT INTO `karts_estados` (`fechahora`, `kart_id`, `estado_id`, `nota`) VALUES
  (NOW() - INTERVAL 3 DAY, 1, 2, 'Holgura en la dirección'),
  (NOW() - INTERVAL 2 DAY, 1, NULL, 'Dirección ajustada: vigilar la holgura');
UPDATE `karts` SET `nota` = 'Dirección ajustada: vigilar la holgura' WHERE `id` = 1;
INSERT INTO `avisos_vehiculos`
  (`kart_id`, `transponder_id`, `aviso_id`, `prioridad`, `empleado_id`, `fechahora`) VALUES
  (1, 1, 1, 4, NULL, GREATEST(NOW() - INTERVAL 30 MINUTE, CURDATE()));

-- Workshop: spare engines and swaps -----------------------------------------------------------------

-- A spare engine for every displacement of the models: the 200 cc karts had none, and the 390 cc
-- spare served three models.
INSERT INTO `motores` (`id`, `referencia`, `cilindrada`) VALUES
  (35, 'GX200-035', 200),
  (36, 'GX390-036', 390);
