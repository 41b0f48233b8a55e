-- What a new local database needs besides its tables. master.sql keeps these statements in
-- _def_comandos (one row each, in this order); track.sql and demo.sql run them directly. The
-- structure copy runs them again every time the master changes, so each one must leave an
-- existing database as it is. One statement per entry, ending in ";" at the end of a line.

-- @programa *

-- The identity that makes the console accept the database.
INSERT INTO `valores` (`campo`, `valor`, `caja`)
SELECT 'basededatos', 'brenquil', 0 FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM `valores` WHERE `campo` = 'basededatos');

-- @programa vastel

-- "vastel_principal" must be a shared setting (caja 0) for the first console to claim it for all;
-- the durations are the ones a session needs when the day has none of its own.
INSERT INTO `valores` (`campo`, `valor`, `caja`)
SELECT `d`.`campo`, `d`.`valor`, `d`.`caja` FROM (
  SELECT 'vastel_principal' AS `campo`, NULL AS `valor`, 0 AS `caja`
  UNION ALL SELECT 'duracion_carrera', '600', 0
  UNION ALL SELECT 'duracion_rojo', '10', 0
  UNION ALL SELECT 'duracion_espera_fin', '5', 0) AS `d`
WHERE NOT EXISTS (SELECT 1 FROM `valores` AS `v` WHERE `v`.`campo` = `d`.`campo`);

-- The fixed repair codes of the kart window.
INSERT INTO `averias` (`id`, `averia`) VALUES
  (1, 'Aceite motor'), (2, 'Freno'), (3, 'Transmisión'), (4, 'Embrague'),
  (5, 'Rueda nueva delantera izquierda'), (6, 'Rueda nueva delantera derecha'),
  (7, 'Rueda nueva trasera izquierda'), (8, 'Rueda nueva trasera derecha'),
  (9, 'Rueda usada delantera izquierda'), (10, 'Rueda usada delantera derecha'),
  (11, 'Rueda usada trasera izquierda'), (12, 'Rueda usada trasera derecha'),
  (13, 'Aceite embrague'), (14, 'Bomba')
ON DUPLICATE KEY UPDATE `id` = `id`;

-- The three sensors the console knows by letter, in their usual colours.
INSERT INTO `sensores` (`letra`, `color_texto`, `color_fondo`)
SELECT `d`.`letra`, `d`.`texto`, `d`.`fondo` FROM (
  SELECT 'P' AS `letra`, 15 AS `texto`, 12 AS `fondo`
  UNION ALL SELECT 'R', 0, 14
  UNION ALL SELECT 'C', 0, 10) AS `d`
WHERE NOT EXISTS (SELECT 1 FROM `sensores` AS `s` WHERE `s`.`letra` = `d`.`letra`);

-- What the console says when an announcement has no sound file.
INSERT INTO `textos_speak` (`id`, `texto`) VALUES
  ('pase_error', 'Pase no válido'),
  ('ticket_anulado', 'Ticket anulado'),
  ('pase_usado', 'Este pase ya se ha utilizado'),
  ('pase_ok', 'Pase correcto'),
  ('pase_en_boxes', 'ya está en boxes'),
  ('pase_en_pista', 'ya está en pista'),
  ('nuevos_clientes', 'Nuevos clientes en caja'),
  ('tanda_inicio', 'Comienza la tanda'),
  ('tanda_fin', 'Fin de la tanda')
ON DUPLICATE KEY UPDATE `id` = `id`;
