/*
  A small catalogue for the catalogue editing tests: a device of a module of
  an assembly of two parts and a material, a chain of six assemblies
  (11 contains 12, ... 15 contains 16), and a nut that five wholes hold.
*/
insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Прибор А');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Модуль', 'Модуль Б');
insert into TMECHANISM (ID, CLASS, NAME) values (3, 'Узел', 'Узел В');
insert into TMECHANISM (ID, CLASS, NAME) values (4, 'Деталь', 'Винт');
insert into TMECHANISM (ID, CLASS, NAME) values (5, 'Деталь', 'Гайка');
insert into TMECHANISM (ID, CLASS, NAME) values (6, 'Материал', 'Сталь');
insert into TMECHANISM (ID, CLASS, NAME) values (7, 'Узел', 'Узел свободный');
insert into TMECHANISM (ID, CLASS, NAME) values (11, 'Узел', 'Звено 1');
insert into TMECHANISM (ID, CLASS, NAME) values (12, 'Узел', 'Звено 2');
insert into TMECHANISM (ID, CLASS, NAME) values (13, 'Узел', 'Звено 3');
insert into TMECHANISM (ID, CLASS, NAME) values (14, 'Узел', 'Звено 4');
insert into TMECHANISM (ID, CLASS, NAME) values (15, 'Узел', 'Звено 5');
insert into TMECHANISM (ID, CLASS, NAME) values (16, 'Узел', 'Звено 6');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 2, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 3, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 4, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 5, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (4, 6, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 12, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (12, 13, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (13, 14, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (14, 15, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (15, 16, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (7, 5, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 5, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (12, 5, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (13, 5, 2);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
