/*
  A small catalogue for the requirement of a plan. The devices 1 and 2 share
  the module 10 and the assembly 20, which the device 2 also holds directly,
  and the screw 30, which the device 1 also holds directly; the screw and the
  case 32 are made of the steel 40; the glue 41 is a material of no
  composition. The requirements of the plan 1 x 5, 2 x 3, 30 x 12 and
  41 x 7 are worked out by hand in test_requirement.cpp.
*/

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Осциллограф');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Прибор', 'Генератор');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Модуль', 'Модуль питания');
insert into TMECHANISM (ID, CLASS, NAME) values (20, 'Узел', 'Узел крепления');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Винт');
insert into TMECHANISM (ID, CLASS, NAME) values (31, 'Деталь', 'Плата');
insert into TMECHANISM (ID, CLASS, NAME) values (32, 'Деталь', 'Корпус');
insert into TMECHANISM (ID, CLASS, NAME) values (33, 'Деталь', 'Гайка');
insert into TMECHANISM (ID, CLASS, NAME) values (40, 'Материал', 'Сталь');
insert into TMECHANISM (ID, CLASS, NAME) values (41, 'Материал', 'Клей');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 30, 4);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 32, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 10, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 20, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 33, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 20, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 31, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 30, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20, 33, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (30, 40, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (32, 40, 3);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
