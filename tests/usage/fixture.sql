/*
  A small catalogue for the where-used views and the compare. The screw 30
  is used in two assemblies of the module 10 and directly in the devices 1
  and 3; the device 3 is the device 1 with the screw's quantity changed, the
  case 32 left out and the nut 33 added. The washer 50 is used nowhere; the
  stand -7 has a negative identifier.
*/

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Прибор А');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Прибор', 'Прибор Б');
insert into TMECHANISM (ID, CLASS, NAME) values (3, 'Прибор', 'Прибор А, вариант 2');
insert into TMECHANISM (ID, CLASS, NAME) values (-7, 'Прибор', 'Стенд');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Модуль', 'Модуль М');
insert into TMECHANISM (ID, CLASS, NAME) values (20, 'Узел', 'Узел У1');
insert into TMECHANISM (ID, CLASS, NAME) values (21, 'Узел', 'Узел У2');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Винт');
insert into TMECHANISM (ID, CLASS, NAME) values (31, 'Деталь', 'Плата');
insert into TMECHANISM (ID, CLASS, NAME) values (32, 'Деталь', 'Корпус');
insert into TMECHANISM (ID, CLASS, NAME) values (33, 'Деталь', 'Гайка');
insert into TMECHANISM (ID, CLASS, NAME) values (40, 'Материал', 'Сталь');
insert into TMECHANISM (ID, CLASS, NAME) values (50, 'Деталь', 'Шайба');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 30, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 32, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 10, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 32, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 30, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 33, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (-7, 20, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 20, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 21, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 30, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 30, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 31, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (30, 40, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (32, 40, 3);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
