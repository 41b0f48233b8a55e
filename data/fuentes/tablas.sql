-- Tables of the suite's track database. The one source of the structure: scripts/gen-sql builds
-- master.sql and track.sql from this file. "-- @programa" names the programs whose local
-- databases get the tables that follow ("*" = every program); master.sql lists them in _def_tablas.
-- Every table has an `id` primary key; texts are latin1 (Windows-1252). No text column has a text
-- default: the structure copy reads defaults back from information_schema.

-- @programa *

CREATE TABLE `valores` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `campo` VARCHAR(64) NOT NULL,
  `valor` VARCHAR(255) NULL DEFAULT NULL,
  `caja` INT NULL DEFAULT NULL COMMENT '1 = valor por caja',
  PRIMARY KEY (`id`),
  KEY `campo` (`campo`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `valores_cajas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `caja_id` INT NOT NULL DEFAULT 0 COMMENT '0 = valor general',
  `campo` VARCHAR(64) NOT NULL,
  `valor` VARCHAR(255) NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `caja_id` (`caja_id`, `campo`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `cajas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `caja` VARCHAR(64) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- A language is known by its code, so the key is a text.
CREATE TABLE `idiomas` (
  `id` VARCHAR(8) NOT NULL,
  `tabla` VARCHAR(64) NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- @programa vastel

CREATE TABLE `vehiculos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `vehiculo` VARCHAR(60) NOT NULL,
  `nombre_corto` VARCHAR(12) NULL DEFAULT NULL,
  `color` TINYINT NULL DEFAULT NULL COMMENT 'color de la paleta, 0 a 15',
  `deposito` INT NULL DEFAULT NULL COMMENT 'minutos con el depósito lleno',
  `cilindrada` INT NULL DEFAULT NULL,
  `visible` TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `karts` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `numero` INT NOT NULL,
  `vehiculo_id` INT NULL DEFAULT NULL,
  `motor_id` INT NULL DEFAULT NULL,
  `transponder_id` INT NULL DEFAULT NULL,
  `estado_id` INT NULL DEFAULT NULL COMMENT 'NULL = operativo',
  `nota` VARCHAR(255) NULL DEFAULT NULL,
  `llenado_deposito` DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `numero` (`numero`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `estados` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `estado` VARCHAR(60) NOT NULL,
  `imagen` VARCHAR(128) NULL DEFAULT NULL,
  `visible` TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `karts_estados` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fechahora` DATETIME NOT NULL,
  `kart_id` INT NOT NULL,
  `estado_id` INT NULL DEFAULT NULL,
  `nota` VARCHAR(255) NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `kart_id` (`kart_id`, `fechahora`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- Ids 1 to 14 are fixed repair codes: the kart window writes them by number.
CREATE TABLE `averias` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `averia` VARCHAR(60) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `karts_averias` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fechahora` DATETIME NOT NULL,
  `kart_id` INT NOT NULL,
  `averia_id` INT NOT NULL,
  `empleado_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `kart_id` (`kart_id`, `averia_id`, `fechahora`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `motores` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `referencia` VARCHAR(40) NOT NULL,
  `cilindrada` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- An engine part marked on a kart without an engine is still booked, with no engine.
CREATE TABLE `motores_averias` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fechahora` DATETIME NOT NULL,
  `motor_id` INT NULL DEFAULT NULL,
  `averia_id` INT NOT NULL,
  `empleado_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `motor_id` (`motor_id`, `fechahora`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `motores_cambios` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fechahora` DATETIME NOT NULL,
  `motor_id` INT NOT NULL,
  `kart_id` INT NULL DEFAULT NULL COMMENT 'NULL = desmontado',
  PRIMARY KEY (`id`),
  KEY `motor_id` (`motor_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `decoders` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `decoder` VARCHAR(60) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `transponders` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `transponder` INT NULL DEFAULT NULL,
  `decoder_id` INT NULL DEFAULT NULL,
  `piloto_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `transponders_cambios` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fechahora` DATETIME NOT NULL,
  `transponder_id` INT NOT NULL,
  `kart_id` INT NULL DEFAULT NULL COMMENT 'NULL = desmontado',
  PRIMARY KEY (`id`),
  KEY `transponder_id` (`transponder_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `sensores` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `letra` VARCHAR(4) NOT NULL,
  `color_texto` TINYINT NULL DEFAULT NULL COMMENT 'color de la paleta, 0 a 15',
  `color_fondo` TINYINT NULL DEFAULT NULL COMMENT 'color de la paleta, 0 a 15',
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `karts_sensores` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `kart_id` INT NOT NULL,
  `sensor_id` INT NOT NULL,
  `estado` TINYINT NOT NULL DEFAULT 0 COMMENT '1 = activo',
  PRIMARY KEY (`id`),
  KEY `kart_id` (`kart_id`, `sensor_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `empleados` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `codigo` INT NOT NULL,
  `activo` TINYINT(1) NOT NULL DEFAULT 1,
  `admin` TINYINT(1) NOT NULL DEFAULT 0,
  `empleado` VARCHAR(60) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `codigo` (`codigo`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `acciones` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `accion` VARCHAR(255) NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `avisos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nota` VARCHAR(255) NULL DEFAULT NULL,
  `accion_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `avisos_vehiculos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `kart_id` INT NOT NULL,
  `transponder_id` INT NULL DEFAULT NULL,
  `aviso_id` INT NOT NULL,
  `prioridad` TINYINT NULL DEFAULT NULL COMMENT '1 alta a 9 baja',
  `empleado_id` INT NULL DEFAULT NULL COMMENT 'NULL = pendiente',
  `fechahora` DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `kart_id` (`kart_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `pilotos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nombre` VARCHAR(80) NOT NULL,
  `socio_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `boxes` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `socio_id` INT NOT NULL,
  `box` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `socio_id` (`socio_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `modos_carrera` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `nombre` VARCHAR(60) NOT NULL,
  `color` VARCHAR(20) NULL DEFAULT NULL COMMENT 'nombre de color',
  `modo` VARCHAR(12) NULL DEFAULT NULL COMMENT 'T y segundos, o V y vueltas',
  `activo` TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `tandas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `start` DATETIME NOT NULL,
  `nombre` VARCHAR(20) NULL DEFAULT NULL COMMENT 'NULL, CLASIFICACION o CARRERA',
  `modo_carrera_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `start` (`start`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `tandas_pilotos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `tanda_id` INT NOT NULL,
  `numero` INT NOT NULL COMMENT 'número del kart',
  `posicion` INT NULL DEFAULT NULL,
  `vueltas` INT NULL DEFAULT NULL,
  `media` DECIMAL(9,3) NULL DEFAULT NULL COMMENT 'vuelta media en segundos',
  PRIMARY KEY (`id`),
  KEY `tanda_id` (`tanda_id`, `numero`),
  KEY `numero` (`numero`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `duracion_tandas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `fecha` DATE NOT NULL,
  `segundos` INT NOT NULL,
  PRIMARY KEY (`id`),
  KEY `fecha` (`fecha`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `tickets` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `numero` INT NOT NULL,
  `fecha` DATE NOT NULL,
  `hora` TIME NOT NULL,
  `anulado` TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `fecha` (`fecha`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `elementos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `vehiculo_id` INT NULL DEFAULT NULL COMMENT 'NULL = no da pases de un modelo',
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `lineas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `ticket_id` INT NOT NULL,
  `elemento_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `ticket_id` (`ticket_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- The id is the pass number: the 8 digits after the "P" of the pass code.
CREATE TABLE `pases` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `estado` TINYINT NOT NULL DEFAULT 0 COMMENT '0 espera, 1 boxes, 2 pista',
  `usado` TINYINT(1) NOT NULL DEFAULT 0,
  `linea_id` INT NULL DEFAULT NULL,
  `vehiculo_id` INT NULL DEFAULT NULL,
  `turno` VARCHAR(10) NULL DEFAULT NULL COMMENT 'aaaammdd y dos caracteres',
  PRIMARY KEY (`id`),
  KEY `turno` (`turno`, `estado`),
  KEY `estado` (`estado`),
  KEY `linea_id` (`linea_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `pases_turnos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `turno` VARCHAR(10) NOT NULL,
  `bloqueo` TINYINT(1) NULL DEFAULT NULL,
  `pantalla_id` INT NULL DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `turno` (`turno`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

-- Announcements are known by their name, so the key is a text.
CREATE TABLE `textos_speak` (
  `id` VARCHAR(40) NOT NULL,
  `texto` VARCHAR(255) NULL DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `pantallas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `caja_id` INT NOT NULL,
  `nombre` VARCHAR(60) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `caja_id` (`caja_id`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `pantallas_columnas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `pantalla_id` INT NOT NULL,
  `columna` INT NOT NULL,
  `color_cabecera` VARCHAR(20) NULL DEFAULT NULL COMMENT 'nombre de color',
  PRIMARY KEY (`id`),
  KEY `pantalla_id` (`pantalla_id`, `columna`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;
