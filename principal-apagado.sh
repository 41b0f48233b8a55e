#!/bin/sh
echo "$@" >> './principal-apagado'
