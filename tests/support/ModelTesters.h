#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QByteArrayView>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

// QAbstractItemModelTester on models for as long as this lives: a model whose
// answers or change signals break Qt's rules fails the running test function.
// Given an object, it takes every model of this program's own (not Qt's
// helpers) among its descendants, as they are at the time.
class ModelTesters
{
public:
    ModelTesters() = default;
    explicit ModelTesters(const QObject& root)
    {
        for (QAbstractItemModel* model : root.findChildren<QAbstractItemModel*>())
            if (QByteArrayView(model->metaObject()->className()).startsWith("tarvela::"))
                add(*model);
    }

    void add(QAbstractItemModel& model)
    {
        auto tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows a lazy model reads stay those its views ask for: the tests
        // count them. (The tester's own fetch would also run from its slot of
        // modelReset before it has seen the reset end, and report the rows
        // that fetch appends as a change inside the reset.)
        tester->setUseFetchMore(false);
        m_testers.push_back(std::move(tester));
        m_classes.append(QString::fromLatin1(model.metaObject()->className()));
    }

    // The class names of the models under test, in the order they were taken.
    const QStringList& classes() const { return m_classes; }

private:
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QStringList m_classes;
};
