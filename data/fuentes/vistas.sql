-- Views of the suite, built after every table. Table names stay unqualified so that a view
-- follows the schema it is loaded into. SQL SECURITY INVOKER keeps a view usable whichever
-- account created it.

-- @programa vastel

-- The fleet at a glance: each kart with its model, state, engine and transponder.
CREATE OR REPLACE SQL SECURITY INVOKER VIEW `karts_resumen` AS
SELECT `karts`.`id` AS `id`, `karts`.`numero` AS `numero`, `vehiculos`.`vehiculo` AS `vehiculo`,
       `vehiculos`.`color` AS `color`, `estados`.`estado` AS `estado`, `motores`.`referencia` AS `motor`,
       `transponders`.`transponder` AS `transponder`, `karts`.`nota` AS `nota`
FROM `karts`
  LEFT JOIN `vehiculos` ON `karts`.`vehiculo_id` = `vehiculos`.`id`
  LEFT JOIN `estados` ON `karts`.`estado_id` = `estados`.`id`
  LEFT JOIN `motores` ON `karts`.`motor_id` = `motores`.`id`
  LEFT JOIN `transponders` ON `karts`.`transponder_id` = `transponders`.`id`;
