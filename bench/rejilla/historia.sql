-- A track of 90 karts with a year of history, for the grid's start-up benchmark: eight sessions
-- every evening for a year with thirty karts in each, and every tyre and the brake of every kart
-- renewed every two weeks. Loaded after data/track.sql.
CREATE TEMPORARY TABLE `numeros` (`n` INT NOT NULL PRIMARY KEY);
INSERT INTO `numeros` (`n`)
WITH RECURSIVE `s` AS (SELECT 0 AS `n` UNION ALL SELECT `n` + 1 FROM `s` WHERE `n` < 999)
SELECT `n` FROM `s`;

INSERT INTO `vehiculos` (`id`, `vehiculo`, `nombre_corto`, `color`, `deposito`, `visible`) VALUES
  (1, 'Kart 270 cc', '270', 9, 45, 1), (2, 'Kart 390 cc', '390', 12, 40, 1),
  (3, 'Kart infantil', 'INFANTIL', 14, 60, 1), (4, 'Kart 200 cc', '200', 2, 35, 1);
INSERT INTO `estados` (`id`, `estado`, `imagen`) VALUES (1, 'Averiado', 'averiado.png'), (2, 'En taller', 'taller.png');
INSERT INTO `pilotos` (`id`, `nombre`) SELECT `n`, CONCAT('Piloto ', `n`) FROM `numeros` WHERE `n` BETWEEN 1 AND 90;
INSERT INTO `transponders` (`id`, `transponder`, `decoder_id`, `piloto_id`)
SELECT `n`, 5000 + `n`, 1, `n` FROM `numeros` WHERE `n` BETWEEN 1 AND 90;
INSERT INTO `karts` (`id`, `numero`, `vehiculo_id`, `transponder_id`, `estado_id`, `nota`, `llenado_deposito`)
SELECT `n`, `n`, 1 + `n` MOD 4, `n`, IF(`n` MOD 15 = 0, 1 + `n` MOD 2, NULL), IF(`n` MOD 10 = 0, 'Nota', NULL),
       NOW() - INTERVAL (`n` MOD 5) HOUR
FROM `numeros` WHERE `n` BETWEEN 1 AND 90;
INSERT INTO `karts_sensores` (`kart_id`, `sensor_id`, `estado`)
SELECT `k`.`n`, `s`.`id`, (`k`.`n` + `s`.`id`) MOD 2 FROM `numeros` AS `k` JOIN `sensores` AS `s`
WHERE `k`.`n` BETWEEN 1 AND 90;

INSERT INTO `tandas` (`id`, `start`)
SELECT `d`.`n` * 8 + `k`.`n` + 1, CURDATE() - INTERVAL `d`.`n` DAY + INTERVAL (16 * 60 + 25 * `k`.`n`) MINUTE
FROM `numeros` AS `d` JOIN `numeros` AS `k` ON `k`.`n` < 8 WHERE `d`.`n` < 365;
INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, `media`)
SELECT `t`.`id`, `k`.`n`, NULL, 12, 45.5 FROM `tandas` AS `t`
  JOIN `numeros` AS `k` ON `k`.`n` BETWEEN 1 AND 90 AND (`k`.`n` + `t`.`id`) MOD 3 = 0;

INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL (`r`.`n` * 14 + (`k`.`n` + `a`.`n`) MOD 14) DAY, `k`.`n`, `a`.`n`, 1
FROM `numeros` AS `k` JOIN `numeros` AS `a` ON `a`.`n` IN (2, 5, 6, 7, 8) JOIN `numeros` AS `r` ON `r`.`n` < 26
WHERE `k`.`n` BETWEEN 1 AND 90;

DROP TEMPORARY TABLE `numeros`;
