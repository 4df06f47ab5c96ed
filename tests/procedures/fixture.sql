/*
  A small hand-made catalogue for the tests of the stored procedures.
  Shared constituents (the screw 30 in four places), a material directly in a
  module and in an assembly, an assembly inside an assembly, an assembly of
  materials only, an empty assembly, a part without materials, and
  identifiers at both ends of the 32-bit range.
*/

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Прибор П');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Модуль', 'Модуль М1');
insert into TMECHANISM (ID, CLASS, NAME) values (11, 'Модуль', 'Модуль М2');
insert into TMECHANISM (ID, CLASS, NAME) values (20, 'Узел', 'Узел У1');
insert into TMECHANISM (ID, CLASS, NAME) values (21, 'Узел', 'Узел У2');
insert into TMECHANISM (ID, CLASS, NAME) values (22, 'Узел', 'Узел пустой');
insert into TMECHANISM (ID, CLASS, NAME) values (23, 'Узел', 'Узел из материала');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Винт');
insert into TMECHANISM (ID, CLASS, NAME) values (31, 'Деталь', 'Плата');
insert into TMECHANISM (ID, CLASS, NAME) values (32, 'Деталь', 'Корпус');
insert into TMECHANISM (ID, CLASS, NAME) values (33, 'Деталь', 'Втулка');
insert into TMECHANISM (ID, CLASS, NAME) values (-2147483648, 'Деталь', 'Шайба');
insert into TMECHANISM (ID, CLASS, NAME) values (2147483647, 'Деталь', 'Заглушка');
insert into TMECHANISM (ID, CLASS, NAME) values (40, 'Материал', 'Сталь');
insert into TMECHANISM (ID, CLASS, NAME) values (41, 'Материал', 'Припой');
insert into TMECHANISM (ID, CLASS, NAME) values (42, 'Материал', 'Пластмасса');

/* Прибор П */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 11, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 30, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 32, 1);
/* Модуль М1 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 20, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 30, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 41, 5);
/* Модуль М2 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, -2147483648, 6);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 20, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 21, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 22, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 23, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 2147483647, 1);
/* Узел У1 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 21, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 30, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 31, 1);
/* Узел У2 */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 30, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 31, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 33, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 42, 7);
/* Узел из материала */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (23, 40, 3);
/* Детали */
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (30, 40, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (31, 41, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (31, 42, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (32, 42, 10);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (-2147483648, 40, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2147483647, 42, 2);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
