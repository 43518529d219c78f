#!/usr/bin/env bash
# Checks that every folder includes only from the layers it may use, and that the layers the
# command-line program and the tests run without a window include no Qt Widgets header.
# Prints one line per offending include (file:line: the include and why) and exits 1 when
# there is one; exits 0 when the tree keeps its layers.
#
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: the repository this script is in)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

# The layers, bottom up, and the folders each may include from besides itself. Arrows point
# down only; app/ and cli/ stand side by side and never include each other, and cli/ reaches
# the EEPROM through eeprom/, never through the dump window's folder. bus/ knows the port
# interface, not the real ports nor the bench; backend/ is the one place that knows both the
# ports and the bench. A folder inside a layer is a layer of its own when it has a line
# (wire/window, the Wire window over the widget-free wire/), else it belongs to the folder
# that holds it. A new folder is one line here.
declare -A may_include=(
  [chips]=""
  [platform]=""
  [ports]="platform"
  [desktop]="platform"
  [sim]="chips platform"
  [bus]="chips platform"
  [i2cdev]="chips platform bus"
  [eeprom]="chips platform bus"
  [wire]="chips platform bus"
  [wire/window]="chips platform desktop bus wire"
  [about]=""
  [profiles]="chips platform bus eeprom"
  [dump]="chips platform desktop bus eeprom"
  [console]="chips platform ports desktop bus eeprom wire wire/window profiles about"
  [backend]="chips platform ports sim wire"
  [app]="chips platform ports desktop sim bus eeprom wire wire/window about profiles dump console backend"
  [cli]="chips platform ports sim bus i2cdev eeprom wire about profiles console backend"
)
# Folders that may include from every layer.
include_anything="tests perf"

# Folders that must build without Qt Widgets: kestrin-cli and what it and the headless tests
# link. The widget services are a folder of their own (desktop/), so the rule is per folder.
widget_free="chips platform ports sim bus i2cdev eeprom wire backend cli"

# The Qt Widgets class headers: taken from the installed Qt when it is there, else this list
# (Qt 6's QtWidgets headers), so the check also runs before the build tools are installed.
widget_headers=""
headers_dir=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || true)
if [ -n "$headers_dir" ] && [ -d "$headers_dir/QtWidgets" ]; then
  widget_headers=$(cd "$headers_dir/QtWidgets" && ls | tr '\n' ' ')
fi
if [ -z "$widget_headers" ]; then
  widget_headers="QAbstractButton QAbstractGraphicsShapeItem QAbstractItemDelegate
  QAbstractItemView QAbstractScrollArea QAbstractSlider QAbstractSpinBox QAccessibleWidget
  QApplication QBoxLayout QButtonGroup QCalendarWidget QCheckBox QColorDialog QColormap
  QColumnView QComboBox QCommandLinkButton QCommonStyle QCompleter QDataWidgetMapper QDateEdit
  QDateTimeEdit QDial QDialog QDialogButtonBox QDockWidget QDoubleSpinBox QErrorMessage
  QFileDialog QFileIconProvider QFocusFrame QFontComboBox QFontDialog QFormLayout QFrame
  QGesture QGestureEvent QGestureRecognizer QGraphicsEffect QGraphicsItem QGraphicsLayout
  QGraphicsObject QGraphicsScene QGraphicsView QGraphicsWidget QGridLayout QGroupBox
  QHBoxLayout QHeaderView QInputDialog QItemDelegate QItemEditorFactory QKeySequenceEdit
  QLCDNumber QLabel QLayout QLayoutItem QLineEdit QListView QListWidget QListWidgetItem
  QMainWindow QMdiArea QMdiSubWindow QMenu QMenuBar QMessageBox QPlainTextDocumentLayout
  QPlainTextEdit QProgressBar QProgressDialog QProxyStyle QPushButton QRadioButton QRubberBand
  QScrollArea QScrollBar QScroller QSizeGrip QSizePolicy QSlider QSpacerItem QSpinBox
  QSplashScreen QSplitter QSplitterHandle QStackedLayout QStackedWidget QStatusBar QStyle
  QStyleFactory QStyleOption QStyleOptionButton QStyleOptionComboBox QStyleOptionFocusRect
  QStyleOptionFrame QStyleOptionHeader QStyleOptionViewItem QStylePainter QStylePlugin
  QStyledItemDelegate QSystemTrayIcon QTabBar QTabWidget QTableView QTableWidget
  QTableWidgetItem QTextBrowser QTextEdit QTimeEdit QToolBar QToolBox QToolButton QToolTip
  QTreeView QTreeWidget QTreeWidgetItem QUndoView QVBoxLayout QWhatsThis QWidget
  QWidgetAction QWidgetItem QWizard QWizardPage QtWidgets"
fi

# Each class header also has its lower-case file, <QWidget> beside <qwidget.h>.
declare -A is_widget_header=()
for h in $widget_headers; do
  is_widget_header[$h]=1
  [[ $h == *.h ]] || is_widget_header[${h,,}.h]=1
done

contains() { # contains WORD LIST...
  local word=$1
  shift
  for item in "$@"; do [ "$item" = "$word" ] && return 0; done
  return 1
}

# layer_of PATH: sets `found` to the layer that a file or an include's path belongs to: the
# longest folder with a line in the table that holds it. A variable, not a subshell's output:
# it runs for every include.
layer_of() {
  local folder=${1%/*}
  [ "$folder" = "$1" ] && folder=""
  while [ -n "$folder" ]; do
    if [ -n "${may_include[$folder]+set}" ]; then
      found=$folder
      return
    fi
    [[ $folder == */* ]] || break
    folder=${folder%/*}
  done
  found=${1%%/*}
}

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

cd "$root"
# The folders to check, in order; tests/ and perf/ may include anything, and the build folders
# (build, build-asan, build-fuzz, as .gitignore names them) hold generated code.
dirs=()
for dir in */; do
  dir=${dir%/}
  contains "$dir" $include_anything && continue
  case "$dir" in build*) continue ;; esac
  dirs+=("$dir")
done

# One find and one grep for the whole tree: a process per file made the check, and its test
# that runs it a hundred times, slow.
declare -A has_sources=()
files=()
if [ ${#dirs[@]} -gt 0 ]; then
  while IFS= read -r file; do
    dir=${file%%/*}
    has_sources[$dir]=1
    [ -n "${may_include[$dir]+set}" ] && files+=("$file")
  done < <(find "${dirs[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) | sort)
fi
for dir in "${dirs[@]}"; do
  if [ -n "${has_sources[$dir]+set}" ] && [ -z "${may_include[$dir]+set}" ]; then
    fail "$dir/: a folder with sources but no entry in the layer table of scripts/check-layers.sh"
  fi
done

if [ ${#files[@]} -gt 0 ]; then
  while IFS=: read -r file line text; do
    layer_of "$file"
    own=$found
    read -r -a allowed <<<"${may_include[$own]}"
    widgets_allowed=yes
    contains "$own" $widget_free && widgets_allowed=no
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      path=${BASH_REMATCH[1]}
      form="\"$path\""
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      path=${BASH_REMATCH[1]}
      form="<$path>"
      name=${path#QtWidgets/}
      if [ "$widgets_allowed" = no ] &&
        { [[ $path == QtWidgets/* ]] || [ -n "${is_widget_header[$name]+set}" ]; }; then
        fail "$file:$line: #include $form: $own/ must stay free of Qt Widgets"
        continue
      fi
      # The repository's root is on the include path, so <bus/TPI2C.h> reaches a layer as
      # surely as "bus/TPI2C.h" does; any other <...> is a system or library header.
      [[ $path == ../* || -d $root/${path%%/*} && $path == */* ]] || continue
    else
      continue
    fi
    if [[ $path == ../* || $path == */../* ]]; then
      fail "$file:$line: #include $form: name the folder instead of climbing out of $own/"
      continue
    fi
    [[ $path == */* ]] || continue # a file beside this one
    layer_of "$path"
    layer=$found
    [ "$layer" = "$own" ] && continue
    if ! contains "$layer" "${allowed[@]}"; then
      fail "$file:$line: #include $form: $own/ may not include from $layer/"
    fi
  done < <(grep -nH '^[[:space:]]*#[[:space:]]*include' -- "${files[@]}" || true)
fi

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) cross the layers" >&2
  exit 1
fi
echo "check-layers: every folder keeps to its layers"
