-- A year of history on top of the demo track, for the kart window's load time: eight sessions every
-- evening for 365 days with about eleven karts in each, and kart 1's year in the workshop (tyres
-- every week, brake, chain and pump now and then, its engine's oil and clutch, and a state change
-- every two or three days).
CREATE TEMPORARY TABLE `cifras` (`c` INT NOT NULL PRIMARY KEY);
INSERT INTO `cifras` VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9);
CREATE TEMPORARY TABLE `serie` (`n` INT NOT NULL PRIMARY KEY);
INSERT INTO `serie` SELECT `a`.`c` + 10 * `b`.`c` + 100 * `d`.`c` + 1000 * `e`.`c`
FROM `cifras` AS `a`, `cifras` AS `b`, `cifras` AS `d`, `cifras` AS `e`;

-- Sessions 100000 to 102919: day n DIV 8 back from today, from 16:00 every 40 minutes.
INSERT INTO `tandas` (`id`, `start`, `nombre`, `modo_carrera_id`)
SELECT 100000 + `n`, CURDATE() - INTERVAL (1 + `n` DIV 8) DAY + INTERVAL 16 HOUR + INTERVAL 40 * (`n` MOD 8) MINUTE,
       NULL, 1
FROM `serie` WHERE `n` < 365 * 8;

CREATE TEMPORARY TABLE `karts90` (`k` INT NOT NULL PRIMARY KEY);
INSERT INTO `karts90` SELECT `n` FROM `serie` WHERE `n` BETWEEN 1 AND 90;
INSERT INTO `tandas_pilotos` (`tanda_id`, `numero`, `posicion`, `vueltas`, `media`)
SELECT 100000 + `s`.`n`, `k`.`k`, 1 + `k`.`k` MOD 12, 8 + (`s`.`n` + `k`.`k`) MOD 7, 38 + (`k`.`k` MOD 9) * 0.75
FROM `serie` AS `s` JOIN `karts90` AS `k` ON (`s`.`n` * 7 + `k`.`k`) MOD 8 = 0
WHERE `s`.`n` < 365 * 8;

-- Kart 1: four new tyres every week, brake every month, chain and pump every quarter.
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 7 * `w`.`n` DAY + INTERVAL `a`.`n` MINUTE, 1, `a`.`n`, 1 + (`w`.`n` + `a`.`n`) MOD 5
FROM `serie` AS `w` JOIN `serie` AS `a` ON `a`.`n` BETWEEN 5 AND 8 WHERE `w`.`n` < 52;
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 30 * `m`.`n` + 2 DAY, 1, 2, 1 + `m`.`n` MOD 5 FROM `serie` AS `m` WHERE `m`.`n` < 12;
INSERT INTO `karts_averias` (`fechahora`, `kart_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 90 * `q`.`n` + 5 DAY, 1, `a`.`n`, 2 FROM `serie` AS `q` JOIN `serie` AS `a` ON `a`.`n` IN (3, 14)
WHERE `q`.`n` < 4;

-- Its engine: oil every week, clutch and clutch oil every two months.
INSERT INTO `motores_averias` (`fechahora`, `motor_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 7 * `w`.`n` + 1 DAY, 1, 1, 1 + `w`.`n` MOD 5 FROM `serie` AS `w` WHERE `w`.`n` < 52;
INSERT INTO `motores_averias` (`fechahora`, `motor_id`, `averia_id`, `empleado_id`)
SELECT NOW() - INTERVAL 60 * `m`.`n` + 3 DAY, 1, `a`.`n`, 3 FROM `serie` AS `m` JOIN `serie` AS `a` ON `a`.`n` IN (4, 13)
WHERE `m`.`n` < 6;

-- A state change every two or three days, every third one with a note.
INSERT INTO `karts_estados` (`fechahora`, `kart_id`, `estado_id`, `nota`)
SELECT NOW() - INTERVAL (5 * `n`) DIV 2 DAY - INTERVAL 3 HOUR, 1, CASE WHEN `n` MOD 2 = 0 THEN 1 + `n` MOD 4 ELSE NULL END,
       CASE WHEN `n` MOD 3 = 0 THEN CONCAT('Revisión ', `n`) ELSE NULL END
FROM `serie` WHERE `n` < 146;

DROP TEMPORARY TABLE `karts90`;
DROP TEMPORARY TABLE `serie`;
DROP TEMPORARY TABLE `cifras`;
