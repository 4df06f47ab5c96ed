#!/usr/bin/python3
"""Reads the running program through the accessibility bus, as a screen reader
(Orca) does, and drives it with keys only: the main window before and after
the login, the tip of the day when it opens at start, the login dialog and the
statistics window. Prints the names and roles of what each window shows and
fails when a control that shows or takes data has no Russian name.

Run by scripts/test-atspi, inside a D-Bus session with the accessibility bus
and an X display; the program is already started.
"""
import re
import subprocess
import sys
import time

import pyatspi

APPLICATION = 'Zorv - "Tarvela"'
# Roles of the controls that show or take data; each needs a name.
CONTROLS = {
    'push button', 'toggle button', 'check box', 'radio button', 'combo box', 'text', 'password text',
    'spin button', 'table', 'tree', 'tree table', 'list', 'list item', 'page tab', 'chart', 'link',
    'tool bar', 'status bar',
}
# What a reader does not walk into: the rows of a view are named by their data.
LEAVES = {'table', 'tree', 'tree table', 'list', 'combo box'}
CYRILLIC = re.compile('[\u0400-\u04ff]')
# The one Latin word the windows use as Russian programs do.
ACCEPTED = {'OK'}

failures = []


class Missing(Exception):
    """A window that the keys should have opened did not show."""


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == APPLICATION:
                return app
        time.sleep(0.2)
    sys.exit('atspi-read: the program does not show on the accessibility bus')


def window(title, timeout=15.0):
    """The shown top-level window whose name matches title (a regular expression)."""
    end = time.time() + timeout
    while time.time() < end:
        app = application()
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and re.fullmatch(title, w.name or '') and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        time.sleep(0.2)
    raise Missing(f'no window "{title}" on the accessibility bus')


def read(node, depth, out):
    if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    role, name = node.getRoleName(), (node.name or '').strip()
    line = '  ' * depth + f'{role}: {name}' if name else '  ' * depth + role
    description = (node.description or '').strip()
    if description:
        line += f'  ({description})'
    out.append(line)
    if role in CONTROLS and not CYRILLIC.search(name) and name not in ACCEPTED:
        failures.append(f'{role} "{name}" has no Russian name')
    # A chart is read with its marks, a list of classes.
    if role in LEAVES:
        return
    for i in range(node.childCount):
        read(node.getChildAtIndex(i), depth + 1, out)


def report(title, w):
    out = []
    read(w, 1, out)
    print(f'--- {title}')
    print('\n'.join(out))
    return out


def keys(title, *strokes):
    """Gives the window the keyboard and types, as xdotool does for a user."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', title],
                           capture_output=True, text=True).stdout.split()
    if not found:
        raise Missing(f'no X window "{title}" for the keys')
    subprocess.run(['xdotool', 'windowfocus', '--sync', found[-1]], check=True)
    for stroke in strokes:
        if stroke.startswith('type:'):
            subprocess.run(['xdotool', 'type', '--delay', '40', stroke[5:]], check=True)
        else:
            subprocess.run(['xdotool', 'key', stroke], check=True)
        time.sleep(0.3)


def walk():
    app = application()
    names = [app.getChildAtIndex(i).name for i in range(app.childCount)]
    if any(n == 'Совет дня' for n in names):
        report('tip of the day', window('Совет дня'))
        keys('^Совет дня$', 'Escape')
    main_window = window('Zorv - "Tarvela-C"')
    if main_window.getRoleName() != 'frame':
        failures.append(f'the main window is a {main_window.getRoleName()}, not a frame')
    report('main window, before login', main_window)

    keys('^Zorv - "Tarvela-C"$', 'F3')
    login = window('Вход в систему')
    if login.getRoleName() != 'dialog':
        failures.append(f'the login dialog is a {login.getRoleName()}, not a dialog')
    report('login dialog', login)
    keys('^Вход в систему$', 'type:admin', 'Return')
    window('Zorv - "Tarvela"')
    keys('^Zorv - "Tarvela"$', 'Return')

    shown = report('main window, after login', window(r'Zorv - "Tarvela-C" - \[Администратор\]'))
    for expected in ('table: Механизмы', 'list: Отображать', 'table: Состав механизма', 'combo box: Тип',
                     'combo box: Режим', 'combo box: Упорядочить', 'page tab: Состав в виде дерева'):
        if not any(line.strip().startswith(expected) for line in shown):
            failures.append(f'the main window after login shows no "{expected}"')

    keys('Tarvela-C', 'F9')
    statistics = report('statistics window', window('Статистика'))
    marks = [line for line in statistics if line.strip().startswith('list item:')]
    if len(marks) != 5 or not all(re.search(r': \d+, [\d,.]+ %', m) for m in marks):
        failures.append('the chart does not read the five classes with count and share')
    keys('^Статистика$', 'Escape')


def main():
    try:
        walk()
    except Missing as missing:
        failures.append(str(missing))
    for failure in failures:
        print('atspi-read: ' + failure, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
