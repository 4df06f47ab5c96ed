#!/usr/bin/python3
"""Drives the program by keys while Orca listens, and checks what Orca says.

Run by scripts/test-orca inside a private X display and D-Bus session with the
accessibility bus: starts Orca with its debug file on a terminal of its own
(Orca writes a terminal line by line, a file only when its buffer is full), so
that each "SPEECH OUTPUT" line is read as soon as Orca speaks it; then starts
the program and walks through it. Each step sends keys with xdotool and takes
what Orca said until it falls silent; a check names what must and must not be
heard. The whole debug file stays in the work folder; what each step said is
printed.

With ORCA_SAY_EXPLORE naming a FIFO, steps are read from it instead, one a
line (the keys as xdotool names them, "type:TEXT" types a text, a line
"focus:TITLE" gives the keyboard to the window whose title matches), and what
Orca says is printed: for finding out what a change makes Orca say.
"""
import os
import pty
import re
import signal
import subprocess
import sys
import threading
import time
import tty

SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")
MAIN_WINDOW = r'Zorv - "Tarvela-C".*'
failures = []


class Orca:
    """Orca, with its debug file read as it is written."""

    def __init__(self, work):
        self.lines = []
        self.changed = threading.Condition()
        master, self.slave = pty.openpty()
        tty.setraw(self.slave)
        self.log = open(os.path.join(work, 'orca.debug'), 'w', encoding='utf-8')
        threading.Thread(target=self._read, args=(master,), daemon=True).start()
        self.process = subprocess.Popen(
            ['orca', '--user-prefs', os.path.join(work, 'orca-settings'), '--debug-file', os.ttyname(self.slave)],
            stdin=subprocess.DEVNULL, stdout=open(os.path.join(work, 'orca.log'), 'w'), stderr=subprocess.STDOUT)

    def _read(self, master):
        pending = b''
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *complete, pending = pending.split(b'\n')
            text = [line.decode('utf-8', 'replace') for line in complete]
            self.log.write(''.join(line + '\n' for line in text))
            self.log.flush()
            with self.changed:
                self.lines.extend(text)
                self.changed.notify_all()

    def mark(self):
        with self.changed:
            return len(self.lines)

    def speech(self, since=0):
        with self.changed:
            lines = self.lines[since:]
        return [m.group(1) for m in map(SPEECH.search, lines) if m]

    def settle(self, quiet=1.0, limit=10.0):
        """Waits until Orca has written nothing for quiet seconds (at most limit seconds)."""
        end = time.time() + limit
        with self.changed:
            while time.time() < end:
                count = len(self.lines)
                self.changed.wait(quiet)
                if len(self.lines) == count:
                    return

    def wait_for(self, pattern, since=0, limit=20.0):
        end = time.time() + limit
        while time.time() < end:
            if any(re.search(pattern, s) for s in self.speech(since)):
                return True
            with self.changed:
                self.changed.wait(0.2)
        return False


def xdotool(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True).stdout.strip()


def focused_window():
    return xdotool('getwindowfocus', 'getwindowname')


def give_focus(title):
    """Gives the keyboard to the shown window whose title matches, unless it has it already."""
    if re.fullmatch(title, focused_window()):
        return
    end = time.time() + 15
    while time.time() < end:
        found = xdotool('search', '--onlyvisible', '--name', title).split()
        if found:
            xdotool('windowfocus', '--sync', found[-1])
            return
        time.sleep(0.2)
    raise SystemExit(f'orca-say: no window "{title}"')


def press(*strokes):
    for stroke in strokes:
        if stroke.startswith('type:'):
            xdotool('type', '--delay', '60', stroke[5:])
        else:
            xdotool('key', stroke)
        time.sleep(0.3)


def step(orca, title, what, strokes, must=(), must_not=()):
    """Presses the keys in the window, prints what Orca said and checks it."""
    if title:
        give_focus(title)
        orca.settle(quiet=0.6)
    since = orca.mark()
    press(*strokes)
    orca.settle()
    said = orca.speech(since)
    print(f'--- {what}: {" ".join(strokes)}')
    for s in said:
        print(f'    {s}')
    spoken = '\n'.join(said)
    for pattern in must:
        if not re.search(pattern, spoken):
            failures.append(f'{what}: Orca did not say /{pattern}/')
    for pattern in must_not:
        found = re.search(pattern, spoken)
        if found:
            failures.append(f'{what}: Orca said "{found.group(0)}"')
    return said


def explore(orca, fifo):
    with open(fifo, encoding='utf-8') as commands:
        for line in commands:
            if line.startswith('focus:'):
                give_focus(line[6:].strip())
            elif line.strip():
                step(orca, None, 'explore', line.split())
                sys.stdout.flush()


def account_choice(orca):
    """The login dialog's account list says the account when reached; a new choice takes the
    keyboard back to the password, which names the account."""
    step(orca, '^Вход в систему$', 'Shift+Tab to the account', ['shift+Tab'],
         must=[r'Учётная запись[^\n]*выпадающий список', r'(?m)^Администратор\.?$'])
    step(orca, '^Вход в систему$', 'Down in the account list', ['Down'],
         must=[r'Пароль[^\n]*\nУчётная запись: Пользователь'])
    step(orca, '^Вход в систему$', 'back to the account', ['shift+Tab', 'Up'],
         must=[r'Пароль[^\n]*\nУчётная запись: Администратор'])


def login(orca):
    # The tip of the day opens at the first start.
    if orca.wait_for('Совет дня', limit=20):
        step(orca, '^Совет дня$', 'the tip of the day', ['Escape'])
    step(orca, MAIN_WINDOW, 'login', ['F3'], must=[r'Пароль[^\n]*\nУчётная запись: Администратор'])
    account_choice(orca)
    step(orca, '^Вход в систему$', 'the password', ['type:admin'],
         must_not=[r'(?m)^[adimn]$'])
    step(orca, '^Вход в систему$', 'logging in', ['Return'], must=['Добро пожаловать'])
    step(orca, '^Zorv - "Tarvela"$', 'the welcome', ['Return'])


def drop_down_lists(orca):
    """The drop-down lists under the composition table say their value when reached and at each change."""
    step(orca, MAIN_WINDOW, 'Alt+Т to the type list', ['alt+Cyrillic_te'],
         must=[r'Тип[^\n]*выпадающий список', r'(?m)^Прямой\.?$'])
    step(orca, MAIN_WINDOW, 'Down in the type list', ['Down'],
         must=[r'(?m)^Конечный\.?$'], must_not=['Состав механизма', 'Прямой'])
    step(orca, MAIN_WINDOW, 'Down in the type list again', ['Down'], must=[r'(?m)^Полный\.?$'])
    step(orca, MAIN_WINDOW, 'Home in the type list', ['Home'], must=[r'(?m)^Прямой\.?$'])
    step(orca, MAIN_WINDOW, 'Tab to the mode list', ['Tab'],
         must=[r'Режим[^\n]*выпадающий список', r'(?m)^До материалов\.?$'])
    step(orca, MAIN_WINDOW, 'Tab to the order list', ['Tab'],
         must=[r'Упорядочить[^\n]*выпадающий список', r'(?m)^По ID\.?$'])
    step(orca, MAIN_WINDOW, 'Down in the order list', ['Down'], must=[r'(?m)^По классу\.?$'])
    step(orca, MAIN_WINDOW, 'Up in the order list', ['Up'], must=[r'(?m)^По ID\.?$'])


def compare_mode(orca):
    """The compare window's mode says its value when reached and at each change."""
    step(orca, MAIN_WINDOW, 'Ctrl+K for the mode', ['ctrl+k'])
    step(orca, r'^Сравнить с\.\.\.$', 'comparing with 102', ['type:102', 'Return'])
    step(orca, '^Сравнение составов$', 'Alt+Р to the mode', ['alt+Cyrillic_er'],
         must=[r'Режим[^\n]*выпадающий список', r'(?m)^До материалов\.?$'])
    # A new mode tells the new summary, the keyboard staying on the mode.
    step(orca, '^Сравнение составов$', 'Down in the mode', ['Down'],
         must=[r'(?m)^До деталей\.?$', r'Добавлено: \d+, удалено: \d+, изменено: \d+'],
         must_not=['Сравнение составов рамка'])
    step(orca, '^Сравнение составов$', 'Up in the mode', ['Up'],
         must=[r'(?m)^До материалов\.?$', r'Добавлено: \d+, удалено: \d+, изменено: \d+'])
    step(orca, '^Сравнение составов$', 'Escape closes it', ['Escape'])


def classes(orca):
    """The class list says the state a class is given, and its arrows go through the classes in their order."""
    step(orca, MAIN_WINDOW, 'Alt+О to the class list', ['alt+Cyrillic_o'], must=['Отображать', r'(?m)^Приборы'])
    step(orca, MAIN_WINDOW, 'Space on a class', ['space'],
         must=[r'(?m)^(Приборы )?не отмечено'], must_not=['Состав механизма'])
    step(orca, MAIN_WINDOW, 'Space on it again', ['space'],
         must=[r'(?m)^(Приборы )?отмечено'], must_not=['Состав механизма'])
    step(orca, MAIN_WINDOW, 'Down in the class list', ['Down'], must=[r'(?m)^Модули'], must_not=['Детали'])
    step(orca, MAIN_WINDOW, 'Down to the end of the first row', ['Down'], must=[r'(?m)^Узлы'])
    step(orca, MAIN_WINDOW, 'Down to the second row', ['Down'], must=[r'(?m)^Детали'])
    step(orca, MAIN_WINDOW, 'Up to the first row', ['Up'], must=[r'(?m)^Узлы'])


def walk(orca):
    login(orca)
    # The keyboard starts on the toolbar's "Инфо"; Tab goes to the mechanism list.
    step(orca, MAIN_WINDOW, 'Tab into the mechanism list', ['Tab'],
         must=[r'таблица с \d+ строками[^\n]*\n101\.\nПрибор\.\nОсциллограф'], must_not=[r'\S {3,}'])
    step(orca, MAIN_WINDOW, 'Down in the mechanism list', ['Down'],
         must=[r'^102\.\nПрибор\.\nГенератор сигналов'], must_not=['Состав механизма', r'(?m)^2\d\d\.$'])
    step(orca, MAIN_WINDOW, 'Ctrl+Home in the mechanism list', ['ctrl+Home'],
         must=[r'(?m)^101\.\nПрибор\.\nОсциллограф'], must_not=['Состав механизма'])
    step(orca, MAIN_WINDOW, 'Tab to the class list', ['Tab'],
         must=[r'Отображать[^\n]*\n?[Сс]писок с 5 элементами[^\n]*\nПриборы кнопка-флажок отмечено'])
    step(orca, MAIN_WINDOW, 'Tab to the pages', ['Tab'], must=['Состав в виде таблицы'])
    step(orca, MAIN_WINDOW, 'Tab into the composition table', ['Tab'],
         must=[r'Состав механизма[^\n]*\nтаблица с \d+ строками[^\n]*\n201\.\nМодуль\.\nМодуль входной'], must_not=[r'\S {3,}'])
    menus(orca)
    answers(orca)
    compare_mode(orca)
    # By their labels' keys, from wherever the keyboard is.
    drop_down_lists(orca)
    classes(orca)
    composition_pages(orca)


def menus(orca):
    """Every menu opened from the keyboard says its first item with its key as it opens."""
    # From the composition table, where the walk has left the keyboard.
    step(orca, MAIN_WINDOW, 'F10 opens the Инфо menu', ['F10'], must=[r'(?m)^Совет дня\.\.\. F11\.?$'])
    step(orca, None, 'Escape closes it', ['Escape'])
    step(orca, MAIN_WINDOW, 'the Menu key in the composition table', ['Menu'], must=[r'(?m)^Тип\.?$'])
    step(orca, None, 'Escape closes it', ['Escape'])
    step(orca, MAIN_WINDOW, 'Shift+Tab back to "Инфо"', ['shift+Tab'] * 4, must=['Инфо'])
    step(orca, MAIN_WINDOW, 'Space on "Инфо"', ['space'], must=[r'(?m)^Совет дня\.\.\. F11\.?$'])
    step(orca, None, 'Escape closes it', ['Escape'])
    step(orca, MAIN_WINDOW, 'Tab to the mechanism list', ['Tab'])
    step(orca, MAIN_WINDOW, 'Shift+F10 in the mechanism list', ['shift+F10'],
         must=[r'(?m)^Найти\.\.\. Ctrl\+F\.?$'])
    step(orca, None, 'Escape closes it', ['Escape'])


def answers(orca):
    """Where-used, compare and find say the lines that carry their answer, and
    entering their views reads the current row or node."""
    # The list is on 101, a device that nothing contains.
    step(orca, MAIN_WINDOW, 'Ctrl+U on a device', ['ctrl+u'],
         must=[r'Механизм: 101 - \[Прибор\] Осциллограф[^\n]*Не применяется ни в одном механизме'])
    step(orca, '^Применяемость$', 'Escape closes it', ['Escape'])
    step(orca, MAIN_WINDOW, 'Ctrl+F', ['ctrl+f'], must=['Найдено: 144'])
    # The first match is 201; the keyboard and the reader stay in the field.
    step(orca, '^Найти механизм$', 'typing in find', ['type:Модуль'],
         must=[r'Найдено: \d+'], must_not=[r'(?m)^201\.$', 'Найденные механизмы'])
    step(orca, '^Найти механизм$', 'Tab into the matches', ['Tab'],
         must=[r'Найденные механизмы[^\n]*\n201\.\nМодуль\.\nМодуль входной'])
    step(orca, '^Найти механизм$', 'Enter takes the match', ['shift+Tab', 'Return'])
    step(orca, MAIN_WINDOW, 'Ctrl+U on a module', ['ctrl+u'],
         must=[r'Механизм: 201 - \[Модуль\] Модуль входной[^\n]*Прямых применений: 1'])
    # From the tree's first row to the table's first row: the whole row is read.
    step(orca, '^Применяемость$', 'Tab into the totals', ['Tab'],
         must=[r'Итого в механизмах верхнего уровня[^\n]*\n(.*\n)?таблица с 1 строк[^\n]*\n(.*\n)?'
               r'101\.\nПрибор\.\nОсциллограф цифровой двухканальный ОЦ-2\.\n1\.'])
    step(orca, '^Применяемость$', 'Tab into the where-used tree', ['Tab', 'Tab'],
         must=[r'Где применяется дерево\.?\nОсциллограф цифровой двухканальный ОЦ-2'])
    # The window follows the list from behind, and tells its new answer there.
    step(orca, MAIN_WINDOW, 'Down in the list behind where-used', ['Down'],
         must=[r'(?m)^202\.$', r'Механизм: 202 - \[[^\n]*(Прямых применений: \d+|Не применяется)'],
         must_not=['Применяемость рамка'])
    step(orca, MAIN_WINDOW, 'Up in the list behind where-used', ['Up'],
         must=[r'Механизм: 201 - \[Модуль\] Модуль входной[^\n]*Прямых применений: 1'])
    step(orca, '^Применяемость$', 'Escape closes it', ['Escape'])
    step(orca, MAIN_WINDOW, 'Ctrl+K', ['ctrl+k'])
    step(orca, r'^Сравнить с\.\.\.$', 'typing in compare', ['type:102'],
         must=[r'Найдено: 2'], must_not=[r'(?m)^102\.$', 'Найденные механизмы'])
    step(orca, r'^Сравнить с\.\.\.$', 'Enter compares', ['Return'],
         must=[r'Первый: 201 - \[Модуль\][^\n]*Второй: 102 - \[Прибор\][^\n]*Добавлено: \d+, удалено: \d+'])
    step(orca, '^Сравнение составов$', 'Tab into the compare table', ['Tab'] * 4,
         must=[r'Сравнение составов\.?\nтаблица с \d+ строками[^\n]*\n\d+\.\n[А-Я]'])
    step(orca, '^Сравнение составов$', 'Escape closes it', ['Escape'])


def composition_pages(orca):
    """The composition pages are entered with no nameless panel, and the tree says each node's level."""
    # Alt+О puts the keyboard on the class list, wherever it is (it may be there already).
    step(orca, MAIN_WINDOW, 'Alt+О to the class list', ['alt+Cyrillic_o'])
    step(orca, MAIN_WINDOW, 'Tab to the pages', ['Tab'], must=['Состав в виде таблицы'])
    step(orca, MAIN_WINDOW, 'Tab into the composition table', ['Tab'],
         must=[r'таблица с \d+ строками'], must_not=['панель с уровнями'])
    step(orca, MAIN_WINDOW, 'Ctrl+Tab into the tree', ['ctrl+Tab'],
         must=[r'(?m)Дерево состава[^\n]*\n[^\n]+\nуровень 1\.?$'], must_not=['панель с уровнями'])
    step(orca, MAIN_WINDOW, 'Down in the tree', ['Down'], must=[r'(?m)^уровень 2\.?$'])
    step(orca, MAIN_WINDOW, 'Down again', ['Down'], must=[r'(?m)^уровень 3\.?$'])
    # Collapsing and expanding a node says its new state.
    step(orca, MAIN_WINDOW, 'Left collapses the node', ['Left'], must=[r'(?m)^уведомление свёрнуто\.?$'])
    step(orca, MAIN_WINDOW, 'Right expands it', ['Right'], must=[r'(?m)^уведомление развёрнуто\.?$'])
    step(orca, MAIN_WINDOW, 'Down to the next node', ['Down'], must=[r'(?m)^уровень 4\.?$'],
         must_not=['уведомление'])


def main():
    work, program = sys.argv[1], sys.argv[2]
    orca = Orca(work)
    if not orca.wait_for('.', limit=30):
        sys.exit('orca-say: Orca says nothing')
    env = dict(os.environ, QT_QPA_PLATFORM='xcb')
    app = subprocess.Popen([program], cwd=os.path.join(work, 'run'), env=env, stdin=subprocess.DEVNULL,
                           stdout=open(os.path.join(work, 'program.log'), 'w'), stderr=subprocess.STDOUT)
    try:
        if os.environ.get('ORCA_SAY_EXPLORE'):
            explore(orca, os.environ['ORCA_SAY_EXPLORE'])
        else:
            walk(orca)
    except SystemExit as missing:
        failures.append(str(missing))
    app.send_signal(signal.SIGTERM)
    try:
        if app.wait(20) != 0:
            failures.append(f'the program ended with {app.returncode}')
    except subprocess.TimeoutExpired:
        failures.append('the program did not end on SIGTERM')
    orca.process.terminate()
    for failure in failures:
        print('orca-say: ' + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
