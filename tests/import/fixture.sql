/*
  A small catalogue for the import tests: a device of a module of an
  assembly of two parts and a material, an assembly of its own, and two
  washers of one name.
*/
insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Прибор А');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Модуль', 'Модуль Б');
insert into TMECHANISM (ID, CLASS, NAME) values (3, 'Узел', 'Узел В');
insert into TMECHANISM (ID, CLASS, NAME) values (4, 'Деталь', 'Винт');
insert into TMECHANISM (ID, CLASS, NAME) values (5, 'Деталь', 'Гайка');
insert into TMECHANISM (ID, CLASS, NAME) values (6, 'Материал', 'Сталь');
insert into TMECHANISM (ID, CLASS, NAME) values (7, 'Узел', 'Узел свободный');
insert into TMECHANISM (ID, CLASS, NAME) values (8, 'Деталь', 'Шайба');
insert into TMECHANISM (ID, CLASS, NAME) values (9, 'Деталь', 'Шайба');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 2, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 3, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 4, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 5, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (4, 6, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (7, 5, 2);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
