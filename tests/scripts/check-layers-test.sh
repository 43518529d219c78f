#!/usr/bin/env bash
# Runs scripts/check-layers.sh over a small tree of its own, one folder a layer, and checks that
# the tree as built passes, that each include it may use still passes, and that each include
# that breaks a rule fails and is named with its file and line.
#
# Usage: tests/scripts/check-layers-test.sh [PATH/TO/check-layers.sh]
set -uo pipefail
check=${1:-$(dirname "$0")/../../scripts/check-layers.sh}
check=$(cd "$(dirname "$check")" && pwd)/$(basename "$check")

tree=$(mktemp -d)
fake_bin=$(mktemp -d)
trap 'rm -rf "$tree" "$fake_bin"' EXIT
for dir in chips platform ports desktop sim bus wire wire/window eeprom about profiles dump console backend app cli tests perf; do
  mkdir -p "$tree/$dir"
  echo "#include <string>" >"$tree/$dir/Plain.cpp"
done
echo "#include <QWidget>" >"$tree/desktop/WidgetServices.cpp"

problems=0
# expect PASS|FAIL FILE LINE [NAMED]: puts LINE first in FILE of the tree, runs the check and
# puts the tree back as it was; a failure must name NAMED (default FILE:1:, the line put in).
# The tree is changed in place rather than copied for each case, which made this test slow.
expect() {
  local want=$1 file=$2 line=$3 named=${4:-$2:1:} out status existed=no before=""
  local target="$tree/$file" made_dir=""
  if [ -e "$target" ]; then
    existed=yes
    before=$(<"$target")
  elif [ ! -d "${target%/*}" ]; then
    made_dir=${target%/*}
    mkdir -p "$made_dir"
  fi
  { echo "$line"; [ $existed = yes ] && printf '%s\n' "$before"; } >"$target.new"
  mv "$target.new" "$target"
  out=$(PATH=$path "$check" "$tree" 2>&1)
  status=$?
  if [ $existed = yes ]; then
    printf '%s\n' "$before" >"$target"
  else
    rm -f "$target"
    [ -n "$made_dir" ] && rmdir "$made_dir"
  fi
  if [ "$want" = PASS ] && [ $status -ne 0 ]; then
    echo "expected a pass: $file: $line"
    echo "$out" | sed 's/^/    /'
    problems=$((problems + 1))
  elif [ "$want" = FAIL ] && { [ $status -ne 1 ] || [[ $out != *"$named"* ]]; }; then
    echo "expected a failure naming $named (exit $status): $line"
    echo "$out" | sed 's/^/    /'
    problems=$((problems + 1))
  fi
}

cases() {
  # The tree as built, and includes each layer may use.
  expect PASS chips/Plain.cpp '#include <vector>'
  expect PASS console/Plain.cpp '#include "bus/TPI2C.h"'
  expect PASS console/Plain.cpp '#include <QMainWindow>'
  expect PASS cli/Plain.cpp '#include "console/LineRunner.h"'
  expect PASS cli/Plain.cpp '#include <QCoreApplication>'
  expect PASS app/Plain.cpp '#include "backend/OpenBackend.h"'
  expect PASS bus/Plain.cpp '#include <bus/TPI2C.h>'
  expect PASS bus/Plain.cpp '#include "Beside.h"'
  expect PASS desktop/WidgetServices.cpp '#include <QApplication>'
  expect PASS desktop/Plain.cpp '#include "platform/Services.h"'
  expect PASS backend/Plain.cpp '#include "ports/RawPortIo.h"'
  expect PASS console/Plain.cpp '#include "desktop/WaitCursor.h"'
  expect PASS wire/window/Plain.cpp '#include <QWidget>'
  expect PASS wire/window/Plain.cpp '#include "wire/WireViewModel.h"'
  expect PASS wire/window/Plain.cpp '#include "desktop/CloseKeys.h"'
  expect PASS console/Plain.cpp '#include "wire/window/WireWindow.h"'
  expect PASS tests/Plain.cpp '#include "app/AppOptions.h"'
  expect PASS perf/Plain.cpp '#include <QWidget>'

  # app/ and cli/ never include each other, in either form of include.
  expect FAIL app/Plain.cpp '#include "cli/Backend.h"'
  expect FAIL app/Plain.cpp '#include <cli/Backend.h>'
  expect FAIL cli/Plain.cpp '#include "app/AppOptions.h"'
  expect FAIL cli/Plain.cpp '#  include <app/AppOptions.h>'
  # No layer includes upwards; platform/ and chips/ include no other layer.
  expect FAIL platform/Plain.cpp '#include "bus/TPI2C.h"'
  expect FAIL platform/Plain.cpp '#include <sim/Bench.h>'
  expect FAIL platform/Plain.cpp '#include "chips/ChipCatalogue.h"'
  expect FAIL desktop/WidgetServices.cpp '#include "console/MainWindow.h"'
  expect FAIL platform/Plain.cpp '#include "ports/RawPortIo.h"'
  expect FAIL platform/Plain.cpp '#include "desktop/WaitCursor.h"'
  # The real ports stand on the platform alone, and only the backend and the windows that
  # ask for raw-port consent reach them: the engine and the bench know the port interface.
  expect FAIL ports/Plain.cpp '#include "bus/TPI2C.h"'
  expect FAIL ports/Plain.cpp '#include "desktop/WaitCursor.h"'
  expect FAIL bus/Plain.cpp '#include "ports/RawPortIo.h"'
  expect FAIL sim/Plain.cpp '#include <ports/ListedPorts.h>'
  # The widget services reach only the layers that show windows.
  expect FAIL cli/Plain.cpp '#include "desktop/WidgetMessageService.h"'
  expect FAIL backend/Plain.cpp '#include "desktop/WaitCursor.h"'
  expect FAIL profiles/Plain.cpp '#include "desktop/WaitCursor.h"'
  expect FAIL chips/Plain.cpp '#include "platform/IniFile.h"'
  expect FAIL bus/Plain.cpp '#include "sim/Bench.h"'
  expect FAIL sim/Plain.cpp '#include "bus/TPI2C.h"'
  expect FAIL backend/Plain.cpp '#include "console/LineRunner.h"'
  expect FAIL console/Plain.cpp '#include "dump/TDumpForm.h"'
  expect FAIL cli/Plain.cpp '#include "dump/HexGridCells.h"'
  expect FAIL bus/Plain.cpp '#include "tests/support/FakePorts.h"'
  # Climbing out of the folder hides the layer.
  expect FAIL bus/Plain.cpp '#include "../sim/Bench.h"'
  expect FAIL bus/Plain.cpp '#include <../sim/Bench.h>'
  # Widget headers, in each spelling, stay out of the layers kestrin-cli is built from.
  expect FAIL bus/Plain.cpp '#include <QWidget>'
  expect FAIL bus/Plain.cpp '#include <QtWidgets/QWidget>'
  expect FAIL bus/Plain.cpp '#include <QtWidgets>'
  expect FAIL bus/Plain.cpp '#include <qwidget.h>'
  expect FAIL sim/Plain.cpp '#include <QLabel>'
  expect FAIL platform/Plain.cpp '#include <QApplication>'
  # No file of a widget-free folder is let off by its name.
  expect FAIL platform/WidgetServices.cpp '#include <QApplication>'
  expect FAIL ports/Plain.cpp '#include <QWidget>'
  expect FAIL eeprom/Plain.cpp '#include <QMessageBox>'
  expect FAIL backend/Plain.cpp '#include <qapplication.h>'
  expect FAIL cli/Plain.cpp '#include <QApplication>'
  expect FAIL chips/Plain.cpp '#include <QtWidgets/qlabel.h>'
  # A folder inside a layer with a line of its own is a layer apart: the wire core takes
  # nothing from its widget library, and the programs without windows do not reach it.
  expect FAIL wire/Plain.cpp '#include "wire/window/WireWindow.h"'
  expect FAIL wire/Plain.cpp '#include <QWidget>'
  expect FAIL cli/Plain.cpp '#include "wire/window/WireCanvas.h"'
  expect FAIL backend/Plain.cpp '#include <wire/window/WireWindow.h>'
  expect FAIL wire/window/Plain.cpp '#include "console/MainWindow.h"'
  # A folder inside a layer without a line of its own keeps its layer's rules.
  expect FAIL bus/detail/Plain.cpp '#include <QWidget>'
  expect FAIL bus/detail/Plain.cpp '#include "sim/Bench.h"'
  # A folder with sources that the table does not know.
  expect FAIL chipz/Plain.cpp '#include <string>' 'chipz/:'
}

# With the installed Qt's header list, then with the script's own list (no qtpaths6 that works).
path=$PATH
cases
printf '#!/bin/sh\nexit 1\n' >"$fake_bin/qtpaths6"
chmod +x "$fake_bin/qtpaths6"
path="$fake_bin:$PATH"
cases

if [ $problems -gt 0 ]; then
  echo "check-layers-test: $problems case(s) went the wrong way"
  exit 1
fi
echo "check-layers-test: every case went as expected"
