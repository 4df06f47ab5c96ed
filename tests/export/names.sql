/*
  Names that a spreadsheet would make something else of: numbers with
  leading zeros or signs, dates, formulas, CSV's own characters, line breaks,
  a control character and a name of 80 letters. Each name is in three
  mechanisms: an assembly (1NN) that nothing contains and that contains the
  material 500 NN times, a part (2NN) in device 1 NN times and in device 2
  once, so that every view shows it: the list, the composition of 1 as a
  table and a tree, the where-used tree and totals of 500, and the compare
  of 1 and 2. The material 501 and the devices 3 and 4 hold only names
  that look like whole numbers: a reader that guessed a column's kind from
  its first values would take those for numbers.
*/

insert into TACCOUNT (LOGIN, PWORD) values ('јдминистратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('ѕользователь', 'user');
insert into TMECHANISM (ID, CLASS, NAME) values (1, 'ѕрибор', '—тенд');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'ѕрибор', '—тенд 2');
insert into TMECHANISM (ID, CLASS, NAME) values (500, 'ћатериал', 'ќбщий материал');
insert into TMECHANISM (ID, CLASS, NAME) values (101, '”зел', '0100');
insert into TMECHANISM (ID, CLASS, NAME) values (201, 'ƒеталь', '0100');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 500, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 201, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 201, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (102, '”зел', '007');
insert into TMECHANISM (ID, CLASS, NAME) values (202, 'ƒеталь', '007');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 500, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 202, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 202, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (103, '”зел', '+5');
insert into TMECHANISM (ID, CLASS, NAME) values (203, 'ƒеталь', '+5');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 500, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 203, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 203, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (104, '”зел', '-5');
insert into TMECHANISM (ID, CLASS, NAME) values (204, 'ƒеталь', '-5');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (104, 500, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 204, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 204, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (105, '”зел', '12,5');
insert into TMECHANISM (ID, CLASS, NAME) values (205, 'ƒеталь', '12,5');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (105, 500, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 205, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 205, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (106, '”зел', '01.02.2003');
insert into TMECHANISM (ID, CLASS, NAME) values (206, 'ƒеталь', '01.02.2003');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (106, 500, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 206, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 206, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (107, '”зел', '=1+1');
insert into TMECHANISM (ID, CLASS, NAME) values (207, 'ƒеталь', '=1+1');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (107, 500, 7);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 207, 7);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 207, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (108, '”зел', '@SUM(A1)');
insert into TMECHANISM (ID, CLASS, NAME) values (208, 'ƒеталь', '@SUM(A1)');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (108, 500, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 208, 8);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 208, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (109, '”зел', ';');
insert into TMECHANISM (ID, CLASS, NAME) values (209, 'ƒеталь', ';');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (109, 500, 9);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 209, 9);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 209, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (110, '”зел', '"');
insert into TMECHANISM (ID, CLASS, NAME) values (210, 'ƒеталь', '"');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (110, 500, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 210, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 210, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (111, '”зел', 'Ўайба' || ascii_char(13) || ascii_char(10) || 'пружинна€');
insert into TMECHANISM (ID, CLASS, NAME) values (211, 'ƒеталь', 'Ўайба' || ascii_char(13) || ascii_char(10) || 'пружинна€');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (111, 500, 11);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 211, 11);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 211, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (112, '”зел', 'строка' || ascii_char(10) || 'втора€');
insert into TMECHANISM (ID, CLASS, NAME) values (212, 'ƒеталь', 'строка' || ascii_char(10) || 'втора€');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (112, 500, 12);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 212, 12);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 212, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (113, '”зел', 'упр' || ascii_char(1) || 'символ');
insert into TMECHANISM (ID, CLASS, NAME) values (213, 'ƒеталь', 'упр' || ascii_char(1) || 'символ');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (113, 500, 13);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 213, 13);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 213, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (114, '”зел', 'яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя');
insert into TMECHANISM (ID, CLASS, NAME) values (214, 'ƒеталь', 'яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (114, 500, 14);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 214, 14);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 214, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (115, '”зел', '=HYPERLINK("http://example.com/";"ссылка")');
insert into TMECHANISM (ID, CLASS, NAME) values (215, 'ƒеталь', '=HYPERLINK("http://example.com/";"ссылка")');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (115, 500, 15);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 215, 15);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 215, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (116, '”зел', '=cmd|'' /C calc''!A0');
insert into TMECHANISM (ID, CLASS, NAME) values (216, 'ƒеталь', '=cmd|'' /C calc''!A0');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (116, 500, 16);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 216, 16);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 216, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (117, '”зел', '000000000000000042');
insert into TMECHANISM (ID, CLASS, NAME) values (217, 'ƒеталь', '000000000000000042');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (117, 500, 17);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 217, 17);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 217, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (118, '”зел', '''=1+1');
insert into TMECHANISM (ID, CLASS, NAME) values (218, 'ƒеталь', '''=1+1');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (118, 500, 18);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 218, 18);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 218, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (119, '”зел', '''¬инт');
insert into TMECHANISM (ID, CLASS, NAME) values (219, 'ƒеталь', '''¬инт');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (119, 500, 19);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 219, 19);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 219, 1);
insert into TMECHANISM (ID, CLASS, NAME) values (3, 'ѕрибор', '—тенд 3');
insert into TMECHANISM (ID, CLASS, NAME) values (4, 'ѕрибор', '—тенд 4');
insert into TMECHANISM (ID, CLASS, NAME) values (501, 'ћатериал', '–едкий материал');
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (101, 501, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 201, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (102, 501, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 202, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (103, 501, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 203, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (117, 501, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 217, 17);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (4, 201, 5);

commit;
