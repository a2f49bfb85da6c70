puts 0
