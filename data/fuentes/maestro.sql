-- Tables that only the master database has: which tables and views belong to which program, and
-- the commands every new local database of a program runs. scripts/gen-sql fills both.

CREATE TABLE `_def_tablas` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `programa` VARCHAR(255) NOT NULL COMMENT 'nombres de programa, o *',
  `tabla` VARCHAR(64) NOT NULL,
  PRIMARY KEY (`id`),
  KEY `tabla` (`tabla`)
) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;

CREATE TABLE `_def_comandos` (
  `id` INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `programa` VARCHAR(255) NOT NULL COMMENT 'nombres de programa, o *',
  `comando` TEXT NOT NULL,
  PRIMARY KEY (`id`)
) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_spanish_ci;
